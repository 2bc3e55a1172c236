#pragma once

#include <QImage>
#include <QWidget>

#include "chapters/NavigationMap.h"

// Draws a navigation map: selections as boxes (one column per item), the end of the disc as a
// last box, links as arrows labelled with their keys; boxes nothing can reach are drawn red.
namespace NavigationMapDrawing {
QSize CanvasSize(const TNavigationMap& map);
QImage Render(const TNavigationMap& map);
QString Svg(const TNavigationMap& map);
// PNG or SVG by the file's extension; false when it could not be written.
bool Export(const TNavigationMap& map, const QString& fileName);
}  // namespace NavigationMapDrawing

// The map in a window of its own, with "Save as..." (PNG or SVG).
class TNavigationMapView : public QWidget {
  Q_OBJECT

 public:
  explicit TNavigationMapView(QWidget* parent = nullptr);
  void SetMap(const TNavigationMap& map);
  const TNavigationMap& Map() const { return m_map; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TNavigationMap m_map;
};
