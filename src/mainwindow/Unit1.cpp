/*
 * Builds the main window from its stored design and holds the window's event handlers. The
 * constructor applies Form1Design in two stages. It first creates the table, the data source and
 * the loader, then the grid, the navigator, the check boxes and the buttons. Each control is bound
 * by name to the data source and to handlers that NotifyHandler looks up. When the create event
 * runs, FormCreate points the table at the chosen file, opens it and sets the grid's footer
 * totals. The other handlers either copy a check box state into one grid setting or pass a button
 * press to the grid's clipboard methods.
 */
#include "Unit1.h"

#include "Exception.h"
#include "Unit1Design.h"

#include <map>

TForm1* Form1 = nullptr;

namespace {

// A function-local static, so the path exists on first use whatever the static initialization
// order, and every TForm1 shares it. It has to be set before the create event runs for FormCreate
// to see it.
QString& FileArgumentStore()
{
    static QString path;
    return path;
}

// Records read when the table opens: more than a screen holds; the rest
// comes in idle time.
constexpr std::size_t kFirstScreenRecords = 200;

// Gives a control its stored name, place, size and tab order.
template <typename TControl, typename TDesign>
TControl* Place(TControl* control, const TDesign& design)
{
    control->SetName(design.name);
    control->SetBounds(design.bounds.left, design.bounds.top, design.bounds.width, design.bounds.height);
    control->SetTabOrder(design.tabOrder);
    // Returns the same pointer, so a caller can create, place and store a control in one
    // expression.
    return control;
}

} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    // Everything comes from the stored design, including the binding of FormCreate to OnCreate;
    // the constructor creates nothing directly.
    ApplyDesign(Form1Design());
}

TForm1::~TForm1()
{
    // The controls go first (they unbind from the data source), then the
    // data source, then the table.
    loader_.reset();
    delete DBDataGrid1;
    delete DBNavigator1;
    dataSource_.reset();
    table_.reset();
}

void TForm1::SetFileArgument(const QString& path)
{
    FileArgumentStore() = path;
}

const QString& TForm1::FileArgument()
{
    return FileArgumentStore();
}

// ---------------------------------------------------------------- handlers

void TForm1::FormCreate(TObject* /*Sender*/)
{
    // The table is closed before its connection settings change and is opened only after all three
    // are set.
    ADOTable1->SetActive(false);
    ADOTable1->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\cars.mdb;Persist Security Info=False"));
    ADOTable1->SetDatabaseFile(FileArgument());  // empty: the connection string's file
    ADOTable1->SetTableName(QStringLiteral("Cars"));
    ADOTable1->SetActive(true);
    // The footer shows a sum, an average and a minimum for grid columns 4, 5 and 6.
    DBDataGrid1->FloatingFooter().SetVisible(true);
    DBDataGrid1->FloatingFooter().SetColumnCalc(4, acSUM);
    DBDataGrid1->FloatingFooter().SetColumnCalc(5, acAVG);
    DBDataGrid1->FloatingFooter().SetColumnCalc(6, acMIN);
}

void TForm1::CheckBox1Click(TObject* /*Sender*/)
{
    // Each check box handler runs on every click, so the grid setting always follows the box's
    // current state.
    DBDataGrid1->Navigation().AdvanceOnEnter = CheckBox1->Checked();
}

void TForm1::CheckBox2Click(TObject* /*Sender*/)
{
    DBDataGrid1->Navigation().SetAdvanceInsert(CheckBox2->Checked());
}

void TForm1::CheckBox3Click(TObject* /*Sender*/)
{
    // Only goEditing is added or removed; the other options from the design stay as they are. The
    // design starts with goEditing on and CheckBox3 checked, so the two agree at start.
    DBDataGrid1->SetOptions(CheckBox3->Checked() ? DBDataGrid1->Options() + goEditing
                                                 : DBDataGrid1->Options() - goEditing);
}

void TForm1::CheckBox4Click(TObject* /*Sender*/)
{
    DBDataGrid1->Navigation().AllowInsertRow = CheckBox4->Checked();
}

void TForm1::CheckBox5Click(TObject* /*Sender*/)
{
    DBDataGrid1->Navigation().AllowDeleteRow = CheckBox5->Checked();
}

void TForm1::Button1Click(TObject* /*Sender*/)
{
    DBDataGrid1->CopySelectionToClipboard();
}

void TForm1::Button2Click(TObject* /*Sender*/)
{
    DBDataGrid1->PasteSelectionFromClipboard();
}

// Columns 3 to 5 get positive numeric entry, column 6 a spin editor and column 8 a combo. For any
// other column AEditor keeps the value it had on entry, because the default branch writes nothing.
void TForm1::DBDataGrid1GetEditorType(TObject* /*Sender*/, int ACol, int /*ARow*/, TEditorType& AEditor)
{
    switch (ACol) {
    case 3: case 4: case 5: AEditor = edPositiveNumeric; break;
    case 6: AEditor = edSpinEdit; break;
    case 8: AEditor = edComboEdit; break;
    default: break;
    }
}

void TForm1::DBDataGrid1GetEditorProp(TObject* /*Sender*/, int ACol, int /*ARow*/, TEditLink* /*AEditLink*/)
{
    // The list is cleared before each fill, so editing column 8 again does not add the six entries
    // a second time.
    if (ACol == 8) {
        DBDataGrid1->EditCombo()->Items.clear();
        DBDataGrid1->EditCombo()->Items << QStringLiteral("Germany") << QStringLiteral("France") << QStringLiteral("USA")
                                        << QStringLiteral("Japan") << QStringLiteral("Italy")
                                        << QStringLiteral("United Kingdom");
    }
}

// ---------------------------------------------------------------- design

TNotifyEvent TForm1::NotifyHandler(const QString& name)
{
    // Built once, on the first call. Only handlers of the TNotifyEvent shape are listed; the
    // grid's two editor events have other signatures and are bound directly in ApplyDesign.
    static const std::map<QString, void (TForm1::*)(TObject*)> handlers = {
        {QStringLiteral("FormCreate"), &TForm1::FormCreate},
        {QStringLiteral("CheckBox1Click"), &TForm1::CheckBox1Click},
        {QStringLiteral("CheckBox2Click"), &TForm1::CheckBox2Click},
        {QStringLiteral("CheckBox3Click"), &TForm1::CheckBox3Click},
        {QStringLiteral("CheckBox4Click"), &TForm1::CheckBox4Click},
        {QStringLiteral("CheckBox5Click"), &TForm1::CheckBox5Click},
        {QStringLiteral("Button1Click"), &TForm1::Button1Click},
        {QStringLiteral("Button2Click"), &TForm1::Button2Click},
    };
    // An empty name means the design binds nothing: a check box whose onClick is empty gets an
    // empty TNotifyEvent.
    if (name.isEmpty())
        return {};
    const auto it = handlers.find(name);
    // An unknown name throws, so a misspelt handler in the design ends construction instead of
    // leaving the control silently unbound.
    if (it == handlers.end())
        throw Exception(FormatMessage("Method '%s' not found", {name.toStdString()}));
    // The lambda captures this and the member pointer, so it can be called only while this form
    // lives.
    return [this, method = it->second](TObject* sender) { (this->*method)(sender); };
}

TDataSource* TForm1::FindDataSource(const QString& name) const
{
    // Only the design name of DataSource1 resolves. Any other name gives null and leaves the
    // control without a data source.
    return name == Form1Design().dataSource.name ? DataSource1 : nullptr;
}

void TForm1::ApplyDesign(const TFormDesign& d)
{
    SetName(d.name);
    SetCaption(d.caption);
    // Left and Top are kept in the design but not applied: the window system
    // chooses where the window first appears.
    resize(d.clientWidth, d.clientHeight);
    SetColor(d.color);
    SetFont(d.font);

    // Non-visual components first, so that references resolve.
    table_ = std::make_unique<TADOTable>();
    ADOTable1 = table_.get();
    ADOTable1->SetConnectionString(d.table.connectionString);
    ADOTable1->SetTableName(d.table.tableName);
    ADOTable1->SetCursorType(d.table.cursorType);
    // The table reads just kFirstScreenRecords (200) rows on open; the loader attached below reads
    // the rest.
    ADOTable1->SetFirstReadRows(kFirstScreenRecords);
    dataSource_ = std::make_unique<TDataSource>();
    DataSource1 = dataSource_.get();
    // The link to the table is made only if the data source's design names the table's design
    // name; otherwise the data source has no data set.
    DataSource1->SetDataSet(d.dataSource.dataSet == d.table.name ? ADOTable1 : nullptr);
    loader_ = std::make_unique<TDataSetLoader>();
    loader_->SetDataSource(DataSource1);

    const TGridDesign& g = d.grid;
    DBDataGrid1 = new TDBDataGrid(this);
    ApplyGridDesign(*DBDataGrid1, g);
    DBDataGrid1->SetDataSource(FindDataSource(g.dataSource));
    // These two events are bound only when the design names exactly these handlers. Any other name
    // leaves the event unset without an error, unlike NotifyHandler, which throws.
    if (g.onGetEditorType == QLatin1String("DBDataGrid1GetEditorType"))
        DBDataGrid1->OnGetEditorType = [this](TObject* s, int c, int r, TEditorType& e) { DBDataGrid1GetEditorType(s, c, r, e); };
    if (g.onGetEditorProp == QLatin1String("DBDataGrid1GetEditorProp"))
        DBDataGrid1->OnGetEditorProp = [this](TObject* s, int c, int r, TEditLink* l) { DBDataGrid1GetEditorProp(s, c, r, l); };

    const TNavigatorDesign& n = d.navigator;
    DBNavigator1 = Place(new TDBNavigator(this), n);
    DBNavigator1->SetDataSource(FindDataSource(n.dataSource));

    // These are pointers to the member fields, so the i-th design entry is stored in the i-th
    // named member, for example entry 0 in CheckBox1.
    TCheckBox** boxes[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5};
    for (std::size_t i = 0; i < d.checkBoxes.size(); ++i) {
        const TCheckBoxDesign& c = d.checkBoxes[i];
        TCheckBox* box = Place(new TCheckBox(this), c);
        box->SetCaption(c.caption);
        box->SetChecked(c.checked);  // before the handler is bound: it does not run
        box->OnClick = NotifyHandler(c.onClick);
        *boxes[i] = box;
    }
    TButton** buttons[] = {&Button1, &Button2};
    for (std::size_t i = 0; i < d.buttons.size(); ++i) {
        const TButtonDesign& b = d.buttons[i];
        TButton* button = Place(new TButton(this), b);
        button->SetCaption(b.caption);
        button->OnClick = NotifyHandler(b.onClick);
        *buttons[i] = button;
    }

    ApplyTabOrder();
    // OnCreate is bound last, once the table and every control exist, because FormCreate uses
    // ADOTable1 and DBDataGrid1.
    OnCreate = NotifyHandler(d.onCreate);
}
