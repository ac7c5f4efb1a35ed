#pragma once
// TFloatingFooter: the footer of the grid. While it is Visible the grid's
// last row is the footer row, drawn as a strip pinned to the bottom edge
// (FooterStrip.h). Each cell of the footer row carries a calculation
// (ColumnCalc, acNONE until set) and a text, the last result of that
// calculation.
//
// The cells belong to the footer row, not to columns or fields: when the
// number of rows changes they move to the new last row, except those at or
// beyond the grid's column count, which are lost (CarryToNewLastRow); a
// column move takes them along (ColumnMoved). The footer asks its host, the
// grid, for the column count and tells it what changed; the grid does the
// computing.

#include "Colors.h"
#include "FooterCalc.h"

#include <QString>

#include <cstdint>
#include <map>

// How the footer is shown. Only fsFixedLastRow is supported; the others
// keep their ordinals.
enum TFooterStyle : std::uint8_t {
    fsFixedLastRow = 0,
    fsColumnPreview = 1,
    fsCustomPreview = 2,
    fsCustomPaint = 3,
};

// What the footer needs from its grid.
class TFooterHost
{
public:
    virtual int FooterColCount() const = 0;
    // Visible changed: the grid takes its row count again.
    virtual void FooterVisibleChanged() = 0;
    // A calculation was assigned to column `col`: the grid computes it.
    virtual void FooterCalcAssigned(int col) = 0;
    // A footer text changed: the grid repaints the strip.
    virtual void FooterTextChanged() = 0;

protected:
    ~TFooterHost() = default;
};

class TFloatingFooter
{
public:
    explicit TFloatingFooter(TFooterHost& host) : host_(host) {}
    TFloatingFooter(const TFloatingFooter&) = delete;
    TFloatingFooter& operator=(const TFloatingFooter&) = delete;

    bool Visible() const { return visible_; }
    // A new value is stored and the grid told (the footer row appears or
    // goes); showing the footer starts its cells empty and without
    // calculations. The value it already has changes nothing.
    void SetVisible(bool visible);

    // The calculation of the footer cell in column `col`; acNONE when none
    // was set or when `col` is not a column of the grid (also right after
    // it was assigned).
    TColumnCalcType ColumnCalc(int col) const;
    // Stores `calc` with the footer cell of column `col` and has the grid
    // compute that column at once. Any `col` from 0 up is accepted, also
    // one the grid does not have; a negative one is ignored. Errors of the
    // computation propagate (EDataGridError from acMIN).
    void SetColumnCalc(int col, TColumnCalcType calc);

    // While false no calculation runs and the cells keep their texts. The
    // grid clears it while the table is being edited.
    bool EnableCalculation() const { return enableCalculation_; }
    void SetEnableCalculation(bool enable) { enableCalculation_ = enable; }

    // The text of the footer cell in column `col` (empty until a result was
    // computed).
    QString Text(int col) const;
    void SetText(int col, const QString& text);

    // The number of rows changed: the cells move to the new last row, and
    // those of columns at or beyond the column count are dropped.
    void CarryToNewLastRow();
    // Column `from` was moved to `to`: the cells follow their columns.
    void ColumnMoved(int from, int to);

    // Background of the strip under the columns.
    TColor Color = clBtnFace;
    // A one-pixel line along the strip's top edge; clNone draws none.
    TColor BorderColor = clNone;
    // Calculations also cover rows hidden in the grid (the grid hides none).
    bool CalculateHiddenRows = true;
    TFooterStyle FooterStyle = fsFixedLastRow;
    bool ShowHint = false;

private:
    struct TCell {
        TColumnCalcType calc = acNONE;
        QString text;
    };

    TFooterHost& host_;
    bool visible_ = false;
    bool enableCalculation_ = true;
    std::map<int, TCell> cells_;
};
