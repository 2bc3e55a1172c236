/*
 * Shows a TMediaPlayer's picture through libmpv's render API, on either an OpenGL widget or a
 * software surface painted from an image, chosen when the view is built. Each surface creates the
 * player's render context once it can, repaints on the player's frameReady signal and frees the
 * context when destroyed. CORVIDA_PLAYER_RENDERING set to "software" or "opengl" forces the
 * choice; otherwise a trial OpenGL context decides. Snapshot reads the picture back in the way
 * that suits the surface.
 */
#include "player/PlayerView.h"

#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QVBoxLayout>

#include "player/MediaPlayer.h"

namespace {

// Resolves OpenGL functions for libmpv through whichever context is current, which is the widget's
// own while creating and rendering; it returns null when no context is current.
void* GetProcAddress(void*, const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// libmpv's OpenGL renderer drawing into the widget's frame buffer.
class TGlSurface : public QOpenGLWidget {
 public:
  TGlSurface(TMediaPlayer* player, QWidget* parent) : QOpenGLWidget(parent), m_player(player) {
    connect(player, &TMediaPlayer::frameReady, this, qOverload<>(&QWidget::update));
  }
  ~TGlSurface() override {
    // The widget's context must be current while libmpv frees its OpenGL resources.
    makeCurrent();
    m_player->FreeRenderContext();
    doneCurrent();
  }

 protected:
  // Qt calls this with the widget's context current, before the first paint, so the render context
  // and IsReady only exist from then on.
  void initializeGL() override {
    mpv_opengl_init_params init{&GetProcAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    m_player->CreateRenderContext(params);
  }
  void paintGL() override {
    mpv_render_context* render = m_player->RenderContext();
    if (!render) return;
    const qreal ratio = devicePixelRatioF();
    // Sizes are in device pixels so that high-DPI screens get full resolution. The target is the
    // widget's own frame buffer object, not frame buffer 0.
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), int(width() * ratio),
                       int(height() * ratio), 0};
    // The frame buffer's origin is at the bottom left, so mpv is told to flip the picture.
    int flip = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render, params);
  }

 private:
  TMediaPlayer* m_player;
};

// libmpv's software renderer drawing into an image.
class TSoftwareSurface : public QWidget {
 public:
  TSoftwareSurface(TMediaPlayer* player, QWidget* parent) : QWidget(parent), m_player(player) {
    // Every paint covers the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    player->CreateRenderContext(params);
    connect(player, &TMediaPlayer::frameReady, this, qOverload<>(&QWidget::update));
  }
  ~TSoftwareSurface() override { m_player->FreeRenderContext(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    mpv_render_context* render = m_player->RenderContext();
    // With no render context, or a widget smaller than 2 x 2, the surface is painted black.
    if (!render || width() < 2 || height() < 2) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    // The image is reallocated only when the size changes; mpv writes straight into its bits.
    if (m_image.size() != size()) m_image = QImage(size(), QImage::Format_RGB32);
    int sizeParam[2] = {m_image.width(), m_image.height()};
    size_t stride = static_cast<size_t>(m_image.bytesPerLine());
    // Qt's RGB32 is B, G, R, X in memory on a little-endian machine: mpv's "bgr0".
    char format[] = "bgr0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, m_image.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    // A failed render shows black instead of the previous picture.
    if (mpv_render_context_render(render, params) < 0) m_image.fill(Qt::black);
    painter.drawImage(0, 0, m_image);
  }

 private:
  TMediaPlayer* m_player;
  QImage m_image;
};

}  // namespace

bool TPlayerView::OpenGlAvailable() {
  // A trial context on an offscreen surface; it counts as available only if both are created and
  // the context can be made current on the surface.
  QOpenGLContext context;
  if (!context.create()) return false;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
  context.doneCurrent();
  return true;
}

TPlayerView::TPlayerView(TMediaPlayer* player, QWidget* parent)
    : QWidget(parent), m_player(player) {
  const QByteArray wanted = qgetenv("CORVIDA_PLAYER_RENDERING").toLower();
  // The value was lowered first, so "Software" or "OPENGL" also work; any other value falls back
  // to the trial.
  if (wanted == "software")
    m_rendering = PlayerRendering::Software;
  else if (wanted == "opengl")
    m_rendering = PlayerRendering::OpenGl;
  else
    m_rendering = OpenGlAvailable() ? PlayerRendering::OpenGl : PlayerRendering::Software;
  if (m_rendering == PlayerRendering::OpenGl)
    m_surface = new TGlSurface(player, this);
  else
    m_surface = new TSoftwareSurface(player, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_surface);
  setMinimumSize(160, 120);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
}

TPlayerView::~TPlayerView() = default;

bool TPlayerView::IsReady() const { return m_player->RenderContext() != nullptr; }

QImage TPlayerView::Snapshot() {
  // An OpenGL widget's picture has to be read from its frame buffer; the software surface is
  // grabbed as an ordinary widget.
  if (auto* gl = qobject_cast<QOpenGLWidget*>(m_surface)) return gl->grabFramebuffer();
  return m_surface->grab().toImage();
}
