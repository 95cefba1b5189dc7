/*
 * Paints one grid cell in three layers: background, text, then the focus frame on top. Selection
 * wins over the model's own colours in both background and text. The model supplies the rest
 * through four roles fetched together.
 */
#include "table/grid/GridCellDelegate.h"

#include "table/grid/GridCtrl.h"

#include <QPainter>
#include <QStyle>

#include <array>

void CGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The code below addresses the roles by position, 0 to 3, so this order must not change.
    std::array<QModelRoleData, 4> roles{QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::ForegroundRole),
                                        QModelRoleData(Qt::BackgroundRole), QModelRoleData(Qt::TextAlignmentRole)};
    index.multiData(roles);

    const bool selected = option.state & QStyle::State_Selected;
    const QRect& rect = option.rect;
    if (selected)
        painter->fillRect(rect, option.palette.brush(QPalette::Highlight));
    else if (roles[2].data().canConvert<QBrush>())
        painter->fillRect(rect, roles[2].data().value<QBrush>());

    const QString text = roles[0].data().toString();
    if (!text.isEmpty()) {
        QColor colour = option.palette.color(QPalette::Text);
        if (selected)
            colour = option.palette.color(QPalette::HighlightedText);
        else if (roles[1].data().canConvert<QBrush>())
            colour = roles[1].data().value<QBrush>().color();
        const int alignment = roles[3].data().isValid() ? roles[3].data().toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        // The painter is shared with the cells painted next, so font and pen are put back
        // afterwards.
        painter->save();
        painter->setFont(option.font);
        painter->setPen(colour);
        painter->drawText(rect.adjusted(GRID_CELL_MARGIN, 0, -GRID_CELL_MARGIN, 0), alignment | Qt::TextSingleLine,
                          text);
        painter->restore();
    }

    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        QPen pen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        // An outline drawn with a thin pen reaches one pixel beyond the rectangle's size; the -1
        // keeps it inside the cell.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}
