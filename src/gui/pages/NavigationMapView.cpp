/*
 * Lays out a navigation map on a grid and draws it as boxes joined by labelled arrows, either with
 * QPainter into an image or as SVG text. Each node's box comes from its Column and Row. ArrowOf
 * computes one edge's geometry so that Paint and Svg draw the same path, head and label position.
 * Both leave out edges marked AutomaticKeysOnly and draw edges whose label contains "timeout"
 * dashed. Export chooses SVG by file extension and PNG otherwise. The view widget renders the
 * whole map to a fresh image on each paint.
 */
#include "pages/NavigationMapView.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

constexpr double BoxWidth = 160;
constexpr double BoxHeight = 38;
// The steps leave a 70 px gap between columns (230 − 160) and a 36 px gap between rows (74 − 38).
constexpr double ColumnStep = 230;
constexpr double RowStep = 74;
constexpr double Margin = 30;

QRectF BoxOf(const TNavigationNode& node) {
  // Example: Column 1, Row 2 gives a box at x = 30 + 230 = 260, y = 30 + 148 = 178, 160 by 38 px.
  return {Margin + node.Column * ColumnStep, Margin + node.Row * RowStep, BoxWidth, BoxHeight};
}

// Where the line from the centre of `box` towards `towards` leaves the box.
QPointF Exit(const QRectF& box, const QPointF& towards) {
  // Scales the centre-to-target vector until it just reaches an edge; the smaller of the two scale
  // factors wins. The large constant means no limit on an axis with no movement. Example: a 160 px
  // wide box with its target 230 px straight to the right gives sx = 80/230, so the exit lies 80
  // px right of the centre, on the right edge.
  const QPointF c = box.center();
  const QPointF d = towards - c;
  if (qFuzzyIsNull(d.x()) && qFuzzyIsNull(d.y())) return c;
  const double sx = qFuzzyIsNull(d.x()) ? 1e9 : (box.width() / 2) / std::abs(d.x());
  const double sy = qFuzzyIsNull(d.y()) ? 1e9 : (box.height() / 2) / std::abs(d.y());
  return c + d * std::min(sx, sy);
}

// One arrow: from, to, the label's place, and the arrow head's points; loops go round the
// box's right edge.
struct TArrow {
  QPainterPath Path;
  QPointF LabelAt;
  // The tip first, then the two back corners.
  QPolygonF Head;
};

TArrow ArrowOf(const TNavigationMap& map, const TNavigationEdge& edge) {
  TArrow arrow;
  // From and To are indices into map.Nodes.
  const QRectF from = BoxOf(map.Nodes[edge.From]);
  const QRectF to = BoxOf(map.Nodes[edge.To]);
  QPointF end, direction;
  // Self-loop: a cubic curve from 8 px above to 8 px below the middle of the right edge, bulging
  // 40 px outwards. Its head points back left and slightly up.
  if (edge.From == edge.To) {
    const QPointF a(from.right(), from.center().y() - 8), b(from.right(), from.center().y() + 8);
    arrow.Path.moveTo(a);
    arrow.Path.cubicTo(a + QPointF(40, -20), b + QPointF(40, 20), b);
    arrow.LabelAt = QPointF(from.right() + 34, from.center().y() + 4);
    end = b;
    direction = QPointF(-1, -0.4);
  } else {
    // Two arrows between the same boxes go side by side.
    QPointF offset;
    const QPointF d = to.center() - from.center();
    const double length = std::hypot(d.x(), d.y());
    // Coincident centres get no offset and avoid a division by zero.
    if (length > 0) offset = QPointF(-d.y(), d.x()) / length * (edge.From < edge.To ? 5.0 : -5.0);
    const QPointF start = Exit(from, to.center()) + offset;
    end = Exit(to, from.center()) + offset;
    // Links between boxes of one column that are not neighbours bow out to the side.
    if (qFuzzyIsNull(d.x()) && std::abs(d.y()) > RowStep * 1.5) {
      // The curve leaves from the middle of a side edge and bows 50 px out: to the left when From
      // has the lower index, otherwise to the right. Its label sits 40 px out.
      const double side = edge.From < edge.To ? -1 : 1;
      const QPointF a(from.center().x() + side * BoxWidth / 2, from.center().y());
      const QPointF b(to.center().x() + side * BoxWidth / 2, to.center().y());
      arrow.Path.moveTo(a);
      arrow.Path.cubicTo(a + QPointF(side * 50, 0), b + QPointF(side * 50, 0), b);
      arrow.LabelAt = QPointF(a.x() + side * 40, (a.y() + b.y()) / 2);
      end = b;
      direction = QPointF(-side, 0);
    } else {
      arrow.Path.moveTo(start);
      arrow.Path.lineTo(end);
      // The label sits 35% of the way along, pushed a further two offsets (10 px) sideways.
      arrow.LabelAt = start + (end - start) * 0.35 + offset * 2;
      const QPointF v = end - start;
      // A unit direction; the max with 1 keeps very short lines from dividing by zero.
      direction = v / std::max(1.0, std::hypot(v.x(), v.y()));
    }
  }
  const QPointF n(-direction.y(), direction.x());
  // The head is a triangle 9 px long and 8 px wide, with its tip on the end point.
  arrow.Head << end << end - direction * 9 + n * 4 << end - direction * 9 - n * 4;
  return arrow;
}

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

namespace NavigationMapDrawing {

QSize CanvasSize(const TNavigationMap& map) {
  // Starting at 1 gives an empty map one box's worth of canvas.
  int columns = 1, rows = 1;
  for (const TNavigationNode& n : map.Nodes) {
    columns = std::max(columns, n.Column + 1);
    rows = std::max(rows, n.Row + 1);
  }
  // The widest index plus one gives the count; 80 px extra on the right leaves room for loops and
  // their labels. Example: 2 columns and 3 rows give 60 + 230 + 160 + 80 = 530 by 60 + 148 + 38 +
  // 10 = 256.
  return {int(2 * Margin + (columns - 1) * ColumnStep + BoxWidth + 80),
          int(2 * Margin + (rows - 1) * RowStep + BoxHeight + 10)};
}

static void Paint(QPainter& p, const TNavigationMap& map) {
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(QPoint(0, 0), CanvasSize(map)), Qt::white);
  QFont small = p.font();
  small.setPointSizeF(7.5);
  // Edges are drawn before boxes, so each box covers the part of any line underneath it.
  for (const TNavigationEdge& edge : map.Edges) {
    if (edge.AutomaticKeysOnly) continue;
    const TArrow a = ArrowOf(map, edge);
    const bool timeout = edge.Label.contains(QLatin1String("timeout"));
    p.setPen(QPen(timeout ? QColor(0x80, 0x80, 0x80) : QColor(0x20, 0x40, 0x90), 1.2,
                  timeout ? Qt::DashLine : Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawPath(a.Path);
    // The head is filled with the line's colour and drawn without an outline.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPolygon(a.Head);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setFont(small);
    p.drawText(a.LabelAt, edge.Label);
  }
  QFont bold = p.font();
  bold.setPointSizeF(8.5);
  p.setFont(bold);
  for (const TNavigationNode& node : map.Nodes) {
    const QRectF box = BoxOf(node);
    // Unreachable nodes get a thicker red outline, red text and a suffix. Non-selection nodes
    // share one fill, while selection nodes take one of two fills depending on reachability.
    p.setPen(QPen(node.Reachable ? Qt::black : Qt::red, node.Reachable ? 1 : 2));
    p.setBrush(node.Selection
                   ? (node.Reachable ? QColor(0xe8, 0xf0, 0xff) : QColor(0xff, 0xe0, 0xe0))
                   : QColor(0xe0, 0xe0, 0xe0));
    p.drawRoundedRect(box, 5, 5);
    p.setPen(node.Reachable ? Qt::black : Qt::red);
    QString text = node.Reachable ? node.Label : node.Label + QStringLiteral(" (unreachable)");
    if (!node.KeysNote.isEmpty()) text += QLatin1Char('\n') + node.KeysNote;
    p.drawText(box, Qt::AlignCenter, text);
  }
}

QImage Render(const TNavigationMap& map) {
  // No alpha channel is needed because Paint first fills the whole canvas white.
  QImage image(CanvasSize(map), QImage::Format_RGB32);
  QPainter p(&image);
  Paint(p, map);
  return image;
}

QString Svg(const TNavigationMap& map) {
  const QSize size = CanvasSize(map);
  QString svg;
  svg +=
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
          "width=\"%1\" height=\"%2\" font-family=\"sans-serif\">\n<rect width=\"100%\" "
          "height=\"100%\" fill=\"white\"/>\n")
          .arg(size.width())
          .arg(size.height());
  for (const TNavigationEdge& edge : map.Edges) {
    if (edge.AutomaticKeysOnly) continue;
    const TArrow a = ArrowOf(map, edge);
    const bool timeout = edge.Label.contains(QLatin1String("timeout"));
    QString d;
    // A QPainterPath stores a cubic as one CurveToElement plus two data elements. Only the first
    // gets "C", which yields "C x1 y1 x2 y2 x y". Coordinates are written with one decimal.
    for (int i = 0; i < a.Path.elementCount(); ++i) {
      const QPainterPath::Element e = a.Path.elementAt(i);
      const QString xy = QStringLiteral("%1 %2 ").arg(e.x, 0, 'f', 1).arg(e.y, 0, 'f', 1);
      if (e.isMoveTo())
        d += QStringLiteral("M ") + xy;
      else if (e.isLineTo())
        d += QStringLiteral("L ") + xy;
      else if (e.type == QPainterPath::CurveToElement)
        d += QStringLiteral("C ") + xy;
      else
        d += xy;
    }
    const QString colour = timeout ? QStringLiteral("#808080") : QStringLiteral("#204090");
    // Timeout edges get a 4-on, 3-off dash, as in Paint.
    svg += QStringLiteral("<path d=\"%1\" fill=\"none\" stroke=\"%2\"%3/>\n")
               .arg(d.trimmed(), colour,
                    timeout ? QStringLiteral(" stroke-dasharray=\"4 3\"") : QString());
    svg += QStringLiteral("<polygon points=\"%1,%2 %3,%4 %5,%6\" fill=\"%7\"/>\n")
               .arg(a.Head[0].x(), 0, 'f', 1)
               .arg(a.Head[0].y(), 0, 'f', 1)
               .arg(a.Head[1].x(), 0, 'f', 1)
               .arg(a.Head[1].y(), 0, 'f', 1)
               .arg(a.Head[2].x(), 0, 'f', 1)
               .arg(a.Head[2].y(), 0, 'f', 1)
               .arg(colour);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"10\">%3</text>\n")
               .arg(a.LabelAt.x(), 0, 'f', 1)
               .arg(a.LabelAt.y(), 0, 'f', 1)
               .arg(Escaped(edge.Label));
  }
  for (const TNavigationNode& node : map.Nodes) {
    const QRectF box = BoxOf(node);
    // The same fill rule as Paint: one fill for non-selection nodes, and a choice by reachability
    // for selection nodes.
    const QString fill = !node.Selection  ? QStringLiteral("#e0e0e0")
                         : node.Reachable ? QStringLiteral("#e8f0ff")
                                          : QStringLiteral("#ffe0e0");
    svg += QStringLiteral(
               "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"5\" fill=\"%5\" "
               "stroke=\"%6\"%7/>\n")
               .arg(box.x())
               .arg(box.y())
               .arg(box.width())
               .arg(box.height())
               .arg(fill, node.Reachable ? QStringLiteral("black") : QStringLiteral("red"),
                    node.Reachable ? QString()
                                   : QStringLiteral(" stroke-width=\"2\" class=\"unreachable\""));
    svg += QStringLiteral(
               "<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"middle\"%3>%4</text>\n")
               .arg(box.center().x())
               .arg(box.center().y() + 4)
               .arg(node.Reachable ? QString() : QStringLiteral(" fill=\"red\""))
               .arg(Escaped(node.Reachable ? node.Label
                                           : node.Label + QStringLiteral(" (unreachable)")));
  }
  svg += QStringLiteral("</svg>\n");
  return svg;
}

bool Export(const TNavigationMap& map, const QString& fileName) {
  // The extension is compared ignoring case. Success needs every byte written and a successful
  // flush.
  if (fileName.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = Svg(map).toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
  }
  // Any other name is saved as PNG whatever its extension.
  return Render(map).save(fileName, "PNG");
}

}  // namespace NavigationMapDrawing

TNavigationMapView::TNavigationMapView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NavigationMapView"));
}

void TNavigationMapView::SetMap(const TNavigationMap& map) {
  m_map = map;
  // The minimum size is the canvas size, so the widget is never laid out smaller than the drawing.
  setMinimumSize(NavigationMapDrawing::CanvasSize(map));
  update();
}

void TNavigationMapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, NavigationMapDrawing::Render(m_map));
}
