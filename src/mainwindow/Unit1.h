#pragma once
// TForm1: the program's one window. It owns eleven components, builds them
// from its stored design (Unit1Design) and binds their events to its
// handlers by name. The handlers keep no state: each one changes a
// component setting or calls one component method. A loader, not part of
// the stored design, reads the table's records after the first screen in
// the event loop's idle time.

#include "ADOTable.h"
#include "CheckBox.h"
#include "DBDataGrid.h"
#include "DBNavigator.h"
#include "DataSetLoader.h"
#include "DataSource.h"
#include "Form.h"

#include <memory>

struct TFormDesign;

class TForm1 : public TForm
{
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, in their creation order.
    TDBDataGrid* DBDataGrid1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TCheckBox* CheckBox4 = nullptr;
    TCheckBox* CheckBox5 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TADOTable* ADOTable1 = nullptr;
    TDataSource* DataSource1 = nullptr;

    // The database file the window opens instead of "./cars.mdb": the
    // program's FILE argument, a path taken as it is. Empty (the default):
    // the stored connection string's "./cars.mdb". FormCreate reads it.
    static void SetFileArgument(const QString& path);
    static const QString& FileArgument();

    // Handlers.
    void FormCreate(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void CheckBox5Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void DBDataGrid1GetEditorType(TObject* Sender, int ACol, int ARow, TEditorType& AEditor);
    void DBDataGrid1GetEditorProp(TObject* Sender, int ACol, int ARow, TEditLink* AEditLink);

private:
    void ApplyDesign(const TFormDesign& design);
    TNotifyEvent NotifyHandler(const QString& name);
    TDataSource* FindDataSource(const QString& name) const;

    // The non-visual components, owned here and destroyed after the
    // controls that are bound to them.
    std::unique_ptr<TADOTable> table_;
    std::unique_ptr<TDataSource> dataSource_;
    // Reads the rest of the table in idle time: the table opens with the
    // records of the first screen, so a table of any size shows at once.
    std::unique_ptr<TDataSetLoader> loader_;
};

extern TForm1* Form1;
