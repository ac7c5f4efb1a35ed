#pragma once
// The window as the program makes it at start, in a folder of the test's
// choosing (the table opens ./cars.mdb there), and what its footer shows.

#include "Unit1.h"

#include <QDir>
#include <QString>

#include <memory>

inline std::unique_ptr<TForm1> CreateIn(const QString& folder)
{
    const QString old = QDir::currentPath();
    QDir::setCurrent(folder);
    auto form = std::make_unique<TForm1>();
    form->DoCreate();
    QDir::setCurrent(old);
    return form;
}

// The footer cell of column `col`.
inline QString FooterText(TDBDataGrid* grid, int col) { return grid->Cells(col, grid->RowCount() - 1); }
