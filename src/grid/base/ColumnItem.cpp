/*
 * Implements the grid's column definitions and their collection. Add gives each new item a back
 * pointer to the collection, and Renumber keeps every item's index equal to its position in the
 * vector after Add, Delete and Move. SetWidth passes (index, width) to the collection's
 * OnWidthChanged when one is set, so the grid can apply the width to that column position.
 */
#include "ColumnItem.h"

#include <algorithm>

TFont DefaultGridFont()
{
    TFont font;
    font.name = QStringLiteral("Tahoma");
    font.height = -11;
    font.color = clBlack;
    return font;
}

void TDBGridColumnItem::SetWidth(int width)
{
    width_ = width;
    if (owner_ && owner_->OnWidthChanged)
        owner_->OnWidthChanged(index_, width);
}

void TDBGridColumnItem::CopyLayoutFrom(const TDBGridColumnItem& other)
{
    Font = other.Font;
    HeaderFont = other.HeaderFont;
    Alignment = other.Alignment;
    HeaderAlignment = other.HeaderAlignment;
    Editor = other.Editor;
    ReadOnly = other.ReadOnly;
    CheckTrue = other.CheckTrue;
    CheckFalse = other.CheckFalse;
    EditMask = other.EditMask;
    SpinMin = other.SpinMin;
    SpinMax = other.SpinMax;
    SpinStep = other.SpinStep;
}

TDBGridColumnItem* TDBGridColumnCollection::Add()
{
    items_.push_back(std::make_unique<TDBGridColumnItem>());
    items_.back()->owner_ = this;
    Renumber();
    return items_.back().get();
}

void TDBGridColumnCollection::Delete(int index)
{
    items_.erase(items_.begin() + index);
    Renumber();
}

void TDBGridColumnCollection::Clear()
{
    items_.clear();
}

void TDBGridColumnCollection::Move(int from, int to)
{
    if (from == to)
        return;
    // The pointer is moved out before the erase so the item survives, and `to` counts positions
    // after the removal; e.g. Move(0, 2) on [A, B, C] gives [B, C, A].
    auto item = std::move(items_[from]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
    Renumber();
}

bool TDBGridColumnCollection::HasFieldNames() const
{
    return std::any_of(items_.begin(), items_.end(), [](const auto& item) { return !item->FieldName().isEmpty(); });
}

void TDBGridColumnCollection::Renumber()
{
    for (int i = 0; i < Count(); ++i)
        items_[i]->index_ = i;
}
