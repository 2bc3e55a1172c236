#pragma once

#include <QString>
#include <array>

class TMpegFile;
class TMpegFiles;
class TEntryPointsList;

// What a selection plays: the start of a sequence, one of its chapters, or a still/audio item.
enum class SelectionKind { SequenceStart = 0, Chapter = 1, Segment = 2 };
// Numeric keys: not used, derived from the chapters (key k plays chapter k), or set by hand.
enum class NumericKeysMode { None = 0, Auto = 1, Custom = 2 };

// One PlayBack Control selection: it plays one item or chapter and tells where the player goes
// on Previous, Next, Return, Default, after the timeout and on the numeric keys. Every link is
// either automatic (derived from the order of items and chapters on every link refresh) or
// explicit (set by the user or a project file); automatic setters never override an explicit
// link.
//
// A selection belongs to the entry list of its item; the three special selections below belong
// to the project list. Destroying a selection removes every reference to it from the project.
class TPbcSelection {
 public:
  static constexpr int FirstKey = 1;
  static constexpr int LastKey = 99;

  // `autoKeys` computes the automatic key table; without it automatic tables are empty.
  explicit TPbcSelection(TMpegFile* item = nullptr, TEntryPointsList* autoKeys = nullptr);
  ~TPbcSelection();
  TPbcSelection(const TPbcSelection&) = delete;
  TPbcSelection& operator=(const TPbcSelection&) = delete;

  TMpegFile* Item() const { return m_item; }
  TEntryPointsList* AutoKeysList() const { return m_autoKeys; }

  ::SelectionKind Kind() const { return m_kind; }
  // A still or audio selection always plays once, jumping immediately.
  void SetKind(::SelectionKind kind);

  const QString& PlayItemId() const { return m_playItemId; }
  void SetPlayItemId(const QString& id) { m_playItemId = id; }
  const QString& DisplayName() const { return m_displayName; }
  void SetDisplayName(const QString& name) { m_displayName = name; }
  const QString& SelectionId() const { return m_selectionId; }
  void SetSelectionId(const QString& id) { m_selectionId = id; }
  const QString& DefaultEntryId() const { return m_defaultEntryId; }
  void SetDefaultEntryId(const QString& id) { m_defaultEntryId = id; }

  // Links. SetX stores the target and makes the link explicit; SetXAuto stores it only while
  // the link is automatic; SetXIsAuto restores the flag (project files).
  TPbcSelection* Prev() const { return m_prev; }
  bool PrevIsAuto() const { return m_prevIsAuto; }
  void SetPrev(TPbcSelection* target);
  void SetPrevAuto(TPbcSelection* target);
  void SetPrevIsAuto(bool isAuto) { m_prevIsAuto = isAuto; }

  TPbcSelection* Next() const { return m_next; }
  bool NextIsAuto() const { return m_nextIsAuto; }
  void SetNext(TPbcSelection* target);
  void SetNextAuto(TPbcSelection* target);
  void SetNextIsAuto(bool isAuto) { m_nextIsAuto = isAuto; }

  TPbcSelection* Return() const { return m_return; }
  bool ReturnIsAuto() const { return m_returnIsAuto; }
  void SetReturn(TPbcSelection* target);
  void SetReturnAuto(TPbcSelection* target);
  void SetReturnIsAuto(bool isAuto) { m_returnIsAuto = isAuto; }

  TPbcSelection* Default() const { return m_default; }
  bool DefaultIsAuto() const { return m_defaultIsAuto; }
  void SetDefault(TPbcSelection* target);
  void SetDefaultAuto(TPbcSelection* target);
  void SetDefaultIsAuto(bool isAuto) { m_defaultIsAuto = isAuto; }

  // A timeout without target goes to the end of the disc (once the special selections exist).
  TPbcSelection* Timeout() const { return m_timeout; }
  bool TimeoutIsAuto() const { return m_timeoutIsAuto; }
  void SetTimeout(TPbcSelection* target);
  void SetTimeoutAuto(TPbcSelection* target);
  void SetTimeoutIsAuto(bool isAuto) { m_timeoutIsAuto = isAuto; }

  // Seconds before the timeout action; -1 waits for ever (any negative value is stored as -1).
  int Wait() const { return m_wait; }
  bool WaitIsAuto() const { return m_waitIsAuto; }
  void SetWait(int seconds);
  void SetWaitAuto(int seconds);
  void SetWaitIsAuto(bool isAuto) { m_waitIsAuto = isAuto; }

  bool LoopImmediate() const { return m_loopImmediate; }
  void SetLoopImmediate(bool immediate);
  // Times the item is played; a negative count is stored as 0.
  int LoopCount() const { return m_loopCount; }
  void SetLoopCount(int count);

  ::NumericKeysMode NumericKeysMode() const { return m_keysMode; }
  // A change to None or Auto recomputes the key table; Custom keeps it as it is.
  void SetNumericKeysMode(::NumericKeysMode mode);
  bool IsKeysEnabled() const { return m_keysMode != ::NumericKeysMode::None; }
  bool IsKeysAuto() const { return m_keysMode == ::NumericKeysMode::Auto; }
  bool IsKeysCustom() const { return m_keysMode == ::NumericKeysMode::Custom; }
  // Target of numeric key k (1..99); none outside that range.
  TPbcSelection* Key(int k) const;
  // Sets one key by hand (keys outside 1..99 are ignored); meaningful in mode Custom.
  void SetKey(int k, TPbcSelection* target);
  void ClearKeys();
  // Refills the table from the entry list unless the mode is Custom.
  void RecomputeKeys();

  // Every link and key pointing to `target` loses it (the automatic flags stay).
  void RemoveReferencesTo(const TPbcSelection* target);

  // The interactivity page's "defaults" command.
  void ResetToDefaults();

  // Project-wide defaults of new selections: the "WaitTime" option and the option to use
  // numeric keys for chapters.
  static int DefaultWait();
  static void SetDefaultWait(int seconds);
  static bool DefaultUseNumericKeys();
  static void SetDefaultUseNumericKeys(bool use);

  // Update bracket, process-wide: while open, link refresh requests are dropped; closing the
  // outermost bracket requests one refresh.
  static void BeginUpdate();
  static void EndUpdate();
  static int UpdateCount();
  // Derives the automatic links of every project list, when `force` or no bracket is open.
  static void RequestLinkRefresh(bool force = false);

 private:
  friend class TMpegFiles;
  // Project lists whose links a refresh derives, and whose selections a destroyed selection
  // leaves.
  // The first registered list creates the special selections, the last one destroys them.
  static void RegisterProject(TMpegFiles* list);
  static void UnregisterProject(TMpegFiles* list);

  TMpegFile* m_item;
  TEntryPointsList* m_autoKeys;
  ::SelectionKind m_kind = ::SelectionKind::SequenceStart;
  QString m_playItemId;
  QString m_displayName;
  QString m_selectionId;
  QString m_defaultEntryId;
  TPbcSelection* m_prev = nullptr;
  TPbcSelection* m_next = nullptr;
  TPbcSelection* m_return = nullptr;
  TPbcSelection* m_default = nullptr;
  TPbcSelection* m_timeout = nullptr;
  bool m_prevIsAuto = true;
  bool m_nextIsAuto = true;
  bool m_returnIsAuto = true;
  bool m_defaultIsAuto = true;
  bool m_timeoutIsAuto = true;
  bool m_waitIsAuto = true;
  int m_wait = 0;
  bool m_loopImmediate = true;
  int m_loopCount = 1;
  ::NumericKeysMode m_keysMode = ::NumericKeysMode::None;
  std::array<TPbcSelection*, LastKey + 1> m_keys{};  // index 0 unused
};

// The special targets, alive while a project list exists (none otherwise).
// The action does nothing; descriptions omit it.
TPbcSelection* SelectionDisabled();
// The end of the disc ("Selection-end").
TPbcSelection* SelectionEnd();
// The selection itself; descriptions write the selection's own id.
TPbcSelection* SelectionItself();

// Opens an update bracket for its lifetime.
class TPbcUpdateBracket {
 public:
  TPbcUpdateBracket() { TPbcSelection::BeginUpdate(); }
  ~TPbcUpdateBracket() { TPbcSelection::EndUpdate(); }
  TPbcUpdateBracket(const TPbcUpdateBracket&) = delete;
  TPbcUpdateBracket& operator=(const TPbcUpdateBracket&) = delete;
};
