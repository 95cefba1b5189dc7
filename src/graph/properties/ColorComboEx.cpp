/*
 * Shows a colour as a combo box: the paint handler draws the style's empty combo box, then lays
 * the colour from CurrentColor over its edit field. SetColor replaces the stored colour and asks
 * for the repaint.
 */
#include "graph/properties/ColorComboEx.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

namespace {

QColor ToQColor(COLORREF colour)
{
    // COLORREF keeps red in the low byte, so 0x0000FF gives QColor(255, 0, 0).
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

CColorComboEx::CColorComboEx(QWidget* parent) : QComboBox(parent), Colors{0x0000FF}
{
    addItem(QString());
    setCurrentIndex(0);
    setMinimumWidth(60);
}

void CColorComboEx::SetColor(COLORREF colour)
{
    Colors.insert(Colors.begin(), colour);
    Colors.resize(1);
    if (count() == 0)
        addItem(QString());
    setCurrentIndex(0);
    // With the index already at 0 setCurrentIndex changes nothing, so the repaint is requested
    // here.
    update();
}

COLORREF CColorComboEx::CurrentColor() const
{
    // An empty combo has index -1, which counts as 0; an empty Colors gives 0, black.
    const int index = std::max(0, currentIndex());
    return static_cast<std::size_t>(index) < Colors.size() ? Colors[static_cast<std::size_t>(index)] : 0;
}

void CColorComboEx::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.fillRect(field.adjusted(2, 2, -2, -2), ToQColor(CurrentColor()));
    painter.setPen(Qt::black);
    painter.drawRect(field.adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = field.adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
