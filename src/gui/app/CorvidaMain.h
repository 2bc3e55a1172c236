#pragma once

class QApplication;

// Start-up up to the running event loop. Returns the program's exit code.
int RunCorvida(QApplication& app);
