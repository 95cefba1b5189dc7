/*
 * Paints the small pictures of the graph window with QPainter at run time. GraphBarIcon passes a
 * command id to Draw, which starts from a transparent pixmap and picks the case that combines the
 * shape helpers; ZoomModeCursor uses the same magnifier on a larger pixmap. The helpers change the
 * painter's pen and brush without putting them back, so each caller sets what it needs before it
 * draws again. Coordinates are pixels with y growing downwards, and later shapes cover earlier
 * ones.
 */
#include "graph/GraphBarImages.h"

#include "graph/GraphView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The tool bar in GraphFrame.cpp asks for icons of this same 18 by 17 size, and the coordinates in
// Draw are laid out for it, so all three have to change together.
constexpr int ICON_WIDTH = 18;
constexpr int ICON_HEIGHT = 17;

const QColor Ink(40, 40, 40);
const QColor Accent(0, 110, 200);
const QColor Cursor1(0, 128, 0);
const QColor Cursor2(128, 0, 128);

QPixmap Blank(int width, int height)
{
    QPixmap pixmap(width, height);
    // A new QPixmap has undefined contents; the fill lets the button's own background show around
    // the shapes.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// An arrow head at tip pointing along the direction (dx, dy).
void ArrowHead(QPainter& p, QPointF tip, double dx, double dy, double size)
{
    // The direction has to be a unit vector, since size alone sets the length. Tip (17.5, 8.5),
    // direction (1, 0) and size 2.2 put the middle of the base at (15.3, 8.5) and its corners 1.32
    // above and below. The head takes the painter's current pen and brush.
    const QPointF back(tip.x() - dx * size, tip.y() - dy * size);
    const QPointF side(-dy * size * 0.6, dx * size * 0.6);
    QPolygonF head;
    head << tip << back + side << back - side;
    p.drawPolygon(head);
}

// A caption box with a tail down to the left, as an annotation stands beside its point.
void Balloon(QPainter& p, const QRectF& box)
{
    QPainterPath path;
    path.addRoundedRect(box, 2, 2);
    QPolygonF tail;
    tail << QPointF(box.left() + 3, box.bottom()) << QPointF(box.left() + 1, box.bottom() + 4)
         << QPointF(box.left() + 7, box.bottom());
    path.addPolygon(tail);
    p.setBrush(QColor(255, 255, 225));
    p.setPen(QPen(Ink, 1));
    // simplified() joins box and tail into one outline; without it the box's lower edge would run
    // across the mouth of the tail.
    p.drawPath(path.simplified());
}

void Plus(QPainter& p, QPointF centre, double half, const QColor& colour)
{
    // Flat caps end the arms exactly at half: a half of 3.5 gives arms 7 pixels long.
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(centre.x() - half, centre.y()), QPointF(centre.x() + half, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - half), QPointF(centre.x(), centre.y() + half));
}

void FourArrows(QPainter& p, QPointF c, double reach, double head)
{
    p.setPen(QPen(Ink, 1.4));
    p.drawLine(QPointF(c.x() - reach, c.y()), QPointF(c.x() + reach, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - reach), QPointF(c.x(), c.y() + reach));
    p.setBrush(Ink);
    // Without a pen the heads keep the given size. Their tips lie one pixel beyond the shafts:
    // centre x 9 and reach 5 put them at 3 and 15.
    p.setPen(Qt::NoPen);
    ArrowHead(p, QPointF(c.x() + reach + 1, c.y()), 1, 0, head);
    ArrowHead(p, QPointF(c.x() - reach - 1, c.y()), -1, 0, head);
    ArrowHead(p, QPointF(c.x(), c.y() - reach - 1), 0, -1, head);
    ArrowHead(p, QPointF(c.x(), c.y() + reach + 1), 0, 1, head);
}

void Magnifier(QPainter& p, QPointF centre, double radius)
{
    // The handle is drawn before the lens, so the filled lens covers the round cap at its inner
    // end.
    p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap));
    // The factor is the cosine of 45 degrees, which puts the handle's start on the rim at the
    // lower right. Centre 7 and radius 5 give a start near 10.5 and an end near 15.0 on both axes.
    const double d = radius * 0.7071;
    p.drawLine(QPointF(centre.x() + d, centre.y() + d), QPointF(centre.x() + d + radius * 0.9, centre.y() + d + radius * 0.9));
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(QColor(230, 242, 255));
    p.drawEllipse(centre, radius, radius);
    Plus(p, centre, radius * 0.5, Accent);
}

QPixmap Draw(UINT id)
{
    QPixmap pixmap = Blank(ICON_WIDTH, ICON_HEIGHT);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (id) {
    case ID_GRAPHBAR_ADD_ANNOTATION:
        Balloon(p, QRectF(1.5, 1.5, 13, 9));
        Plus(p, QPointF(13.5, 12.5), 3.5, Cursor1);
        break;
    case ID_GRAPHBAR_MOVE_ANNOTATION:
        Balloon(p, QRectF(0.5, 1.5, 11, 8));
        FourArrows(p, QPointF(12.5, 11.5), 3.0, 2.2);
        break;
    case ID_GRAPHBAR_ZOOM_IN:
        Magnifier(p, QPointF(7, 7), 5);
        break;
    case ID_GRAPHBAR_PAN:
        FourArrows(p, QPointF(9, 8.5), 5.0, 2.8);
        break;
    case ID_GRAPHBAR_AUTOSCALE: {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5, 4.5, 9, 8));
        p.setPen(QPen(Accent, 1.3));
        p.drawPolyline(QPolygonF() << QPointF(5, 11) << QPointF(7.5, 7) << QPointF(10, 10) << QPointF(13, 5.5));
        // ArrowHead fills with the current brush, which is still empty from the frame rectangle,
        // so it is set before the two outer arrows.
        p.setBrush(Ink);
        p.setPen(QPen(Ink, 1));
        p.drawLine(QPointF(1.5, 8.5), QPointF(4, 8.5));
        p.drawLine(QPointF(14, 8.5), QPointF(16.5, 8.5));
        ArrowHead(p, QPointF(0.5, 8.5), -1, 0, 2.2);
        ArrowHead(p, QPointF(17.5, 8.5), 1, 0, 2.2);
        break;
    }
    case ID_GRAPHBAR_CURSOR:
        p.setPen(QPen(Cursor1, 1.3));
        p.drawLine(QPointF(9, 1), QPointF(9, 16));
        p.drawLine(QPointF(1, 8.5), QPointF(17, 8.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(9, 8.5), 3, 3);
        break;
    case ID_GRAPHBAR_SECOND_CURSOR:
        p.setPen(QPen(Cursor1, 1.5));
        p.drawLine(QPointF(4, 1), QPointF(4, 16));
        p.setPen(QPen(Cursor2, 1.5));
        p.drawLine(QPointF(14, 1), QPointF(14, 16));
        p.setPen(QPen(Ink, 1));
        p.drawLine(QPointF(6, 8.5), QPointF(12, 8.5));
        p.setBrush(Ink);
        ArrowHead(p, QPointF(5.5, 8.5), -1, 0, 2.2);
        ArrowHead(p, QPointF(12.5, 8.5), 1, 0, 2.2);
        break;
    case ID_GRAPHBAR_PROPERTIES:
        p.setPen(QPen(Ink, 1.2));
        p.drawLine(QPointF(2.5, 1.5), QPointF(2.5, 14.5));
        p.drawLine(QPointF(2.5, 14.5), QPointF(16.5, 14.5));
        p.setPen(QPen(QColor(220, 0, 0), 1.3));
        p.drawPolyline(QPolygonF() << QPointF(4, 12) << QPointF(7, 6) << QPointF(10, 9) << QPointF(15, 3));
        p.setPen(QPen(Accent, 1.3));
        p.drawPolyline(QPolygonF() << QPointF(4, 9) << QPointF(8, 11) << QPointF(12, 7) << QPointF(15, 10));
        break;
    // An id without a picture leaves the pixmap fully transparent.
    default:
        break;
    }
    return pixmap;
}

}  // namespace

QIcon GraphBarIcon(UINT id)
{
    QIcon icon;
    icon.addPixmap(Draw(id));
    return icon;
}

QCursor ZoomModeCursor()
{
    // The handle ends at about 9 + 4.6 + 5.9 = 19.5, so 24 pixels hold the whole magnifier and its
    // round cap.
    QPixmap pixmap = Blank(24, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    Magnifier(p, QPointF(9, 9), 6.5);
    // The painter has to let go of the pixmap before QCursor takes it.
    p.end();
    // The hot spot is the centre given to Magnifier, so both have to move together.
    return QCursor(pixmap, 9, 9);
}
