#pragma once
// How a grid cell is painted: its background (the heading grey, the selection, or none),
// its text on one line in its colour and alignment, clipped to the cell, and the focus
// frame of the current cell. Much lighter than the general item delegate: a page of a
// wide table is painted on every scroll.
#include <QStyledItemDelegate>

class CGridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CGridCellDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
