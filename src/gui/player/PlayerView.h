#pragma once

#include <QImage>
#include <QWidget>

class TMediaPlayer;

// How the player's pictures reach the screen: through OpenGL (libmpv's render API in a
// QOpenGLWidget), or, where no OpenGL context can be made (a display without it, the offscreen
// platform), through libmpv's software renderer into an image painted by the widget.
enum class PlayerRendering { OpenGl, Software };

// The picture area of the chapters page: shows what the player decodes, scaled into the
// widget, black around it.
class TPlayerView : public QWidget {
  Q_OBJECT

 public:
  // `rendering` none: OpenGL when a context can be made here, else software (the environment
  // variable CORVIDA_PLAYER_RENDERING=software|opengl decides when set).
  explicit TPlayerView(TMediaPlayer* player, QWidget* parent = nullptr);
  ~TPlayerView() override;

  PlayerRendering Rendering() const { return m_rendering; }
  // Whether the render context exists, so that a file can be opened.
  bool IsReady() const;
  // What the view shows now, at its size (both renderings).
  QImage Snapshot();

  static bool OpenGlAvailable();

 private:
  TMediaPlayer* m_player;
  PlayerRendering m_rendering;
  QWidget* m_surface = nullptr;
};
