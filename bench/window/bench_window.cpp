// Benchmark of the real window on large tables: the program's own window
// (TForm1, started as the program starts) opens a "cars.mdb" whose "Cars"
// table has the ten mixed columns of the table benchmarks. Each run is a
// fresh process: this program starts itself again with a hidden switch in a
// folder holding the file, so "process start" is a real process start. The
// parent takes the monotonic clock just before it spawns the child; the
// child prints monotonic stamps of what it sees, which the parent reads.
//
// Figures, each measured in the same run (100 and 1M records: medians of 5
// runs; 10M: one run):
//   first    process start to the end of the first paint of the grid's
//            cells while the table is open with records (the paint is
//            stamped at the next turn of the event loop, after the window
//            was flushed); ratio 1M / 100;
//   load     process start to the moment the table reads nothing more and
//            the footer shows its results (checked by a 1 ms timer), against
//            a bare scan of the same file in this process; ratio load / scan;
//   stall    the longest gap, in ms, between two firings of a 1 ms timer
//            from the first paint to the end of the load: how long the
//            window did not answer ("-" when the load ended before the
//            first paint: then the whole load came before the window);
//   peak     the child's peak resident memory (VmHWM) at the end, against
//            the file's size.
// Then what the records add to the peak, for three tables of 1M records
// (and 10M with --10m): the ten mixed columns, eight small integers and
// three short texts. Each is opened in a child that waits for the full load
// and the footer; its peak minus the peak of the same window on an empty
// table of the same columns, against the file's size (one run each).
// With --10m, also for 10M records: after the load, Ctrl+End on the grid
// (key handling and a repaint), an edit of the last record's "Name" through
// the table (Edit, SetText, Post; the footer it recomputes included), and
// the footer computed again (RecalculateFooter); and in a second child,
// Ctrl+End at the first paint, while the table may still be loading.
//
// The files are made once and kept: <folder>/window-<records>/cars.mdb
// (the 10M file is about 1.8 GB), <folder>/ints-<records>/cars.mdb and
// <folder>/texts-<records>/cars.mdb. Without a display the children use the
// offscreen platform.
//
// Usage: bench_window [--10m] [folder for the generated files] (default: /tmp/cars-bench)

#include "Application.h"
#include "MessageBox.h"
#include "SampleData.h"
#include "Unit1.h"
#include "WideTableBench.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRounds = 5;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr std::int64_t kReportedGapNs = 20000000;

std::int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// ------------------------------------------------------------------ child

void Say(const char* key, std::int64_t value)
{
    std::printf("%s %lld\n", key, static_cast<long long>(value));
    std::fflush(stdout);
}

void SayMs(const char* key, double ms)
{
    std::printf("%s %.3f\n", key, ms);
    std::fflush(stdout);
}

long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

double MsOf(const std::function<void()>& f)
{
    const std::int64_t start = NowNs();
    f();
    return double(NowNs() - start) / 1e6;
}

// Watches the window in the child: the first paint of records, the end of
// the load, the gaps of the 1 ms timer between them; then does the 10M
// actions and ends the process.
class TWindowProbe : public QObject
{
public:
    TWindowProbe(TForm1& form, std::string what) : form_(form), what_(std::move(what))
    {
        form_.DBDataGrid1->viewport()->installEventFilter(this);
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout, this, [this] { Tick(); });
        tick_.start();
        CheckLoaded(NowNs());
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !paintSeen_ && form_.ADOTable1->Active()
            && form_.ADOTable1->LoadedRecordCount() > 0) {
            paintSeen_ = true;
            Say("paint-begin", NowNs());
            // This filter runs before the grid paints; the paint and the
            // flush of the window are done when the loop turns again.
            QMetaObject::invokeMethod(this, [this] { PaintDone(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void PaintDone()
    {
        const std::int64_t now = NowNs();
        painted_ = true;
        lastTick_ = now;
        firstPaint_ = now;
        Say("first-paint", now);
        if (what_ == "end-early") {
            SayMs("end-early-ms", CtrlEnd());
            lastTick_ = NowNs();  // a blocking step: no stall
        }
        Tick();
    }

    void Tick()
    {
        const std::int64_t now = NowNs();
        if (painted_ && !loaded_) {
            longestGap_ = std::max(longestGap_, now - lastTick_);
            ++ticks_;
            // Long gaps, with the records read when each ended: what caused
            // them shows in where they fall.
            if (now - lastTick_ > kReportedGapNs)
                std::printf("gap %.1f ms at %.0f ms, %d records%s\n", double(now - lastTick_) / 1e6,
                            double(now - firstPaint_) / 1e6, form_.ADOTable1->LoadedRecordCount(),
                            form_.ADOTable1->Loading() ? "" : ", load ended");
        }
        lastTick_ = now;
        CheckLoaded(now);
        if (painted_ && loaded_ && !finished_)
            Finish();
        // The memory runs need no paint of records (an empty table has
        // none): the peak after the load, once the window had time to
        // show it.
        if (what_ == "memory" && loaded_ && !finished_ && !settling_) {
            settling_ = true;
            QTimer::singleShot(300, this, [this] { Finish(); });
        }
    }

    void CheckLoaded(std::int64_t now)
    {
        // The footer sums column 4; a table without one, or without
        // records, shows no sum to wait for.
        const bool footerDue = form_.ADOTable1->Active() && form_.ADOTable1->FieldCount() > 4
                               && form_.ADOTable1->LoadedRecordCount() > 0;
        if (loaded_ || form_.ADOTable1->Loading()
            || (footerDue && form_.DBDataGrid1->FloatingFooter().Text(4).isEmpty()))
            return;
        loaded_ = true;
        Say("loaded", now);
        if (painted_) {
            SayMs("stall-ms", double(longestGap_) / 1e6);
            Say("ticks", ticks_);
        }
    }

    double CtrlEnd()
    {
        TDBDataGrid* grid = form_.DBDataGrid1;
        return MsOf([&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QApplication::sendEvent(grid, &key);
            grid->viewport()->repaint();
        });
    }

    void Finish()
    {
        if (finished_)
            return;
        finished_ = true;
        tick_.stop();
        TADOTable* table = form_.ADOTable1;
        Say("records", table->RecordCount());
        if (what_ == "last") {
            SayMs("last-ms", CtrlEnd());
            Say("at-last", table->Eof() ? 1 : 0);
            TField* name = table->FieldByName(QStringLiteral("Name"));
            const QString text = QStringLiteral("edited at the end");
            double parts[3] = {};
            SayMs("edit-ms", MsOf([&] {
                parts[0] = MsOf([&] { table->Edit(); });
                parts[1] = MsOf([&] { name->SetText(text); });
                parts[2] = MsOf([&] { table->Post(); });
            }));
            SayMs("edit-begin-ms", parts[0]);
            SayMs("edit-text-ms", parts[1]);
            SayMs("edit-post-ms", parts[2]);
            Say("edit-ok", name->AsString() == text ? 1 : 0);
            SayMs("footer-ms", MsOf([&] { form_.DBDataGrid1->RecalculateFooter(); }));
        }
        Say("peak-kb", PeakResidentKb());
        // Tearing down millions of records would only delay the next run;
        // everything written was committed by Post.
        std::fflush(stdout);
        _exit(0);
    }

    TForm1& form_;
    const std::string what_;
    QTimer tick_;
    bool paintSeen_ = false;
    bool painted_ = false;
    bool loaded_ = false;
    bool finished_ = false;
    bool settling_ = false;
    std::int64_t lastTick_ = 0;
    std::int64_t longestGap_ = 0;
    std::int64_t ticks_ = 0;
    std::int64_t firstPaint_ = 0;
};

int RunChild(const char* folder, const std::string& what)
{
    Say("main", NowNs());
    if (chdir(folder) != 0) {
        std::printf("message cannot enter %s\n", folder);
        return 2;
    }
    Application()->Initialize();
    // A box would wait for a user: report its text and answer OK.
    SetMessageHook([](const TMessageRequest& request) {
        std::printf("message %s\n", request.text.toUtf8().constData());
        std::fflush(stdout);
        return int(mrOk);
    });
    Application()->CreateForm(Form1);
    Say("created", NowNs());
    TWindowProbe probe(*Form1, what);
    QTimer::singleShot(kChildTimeoutMs, [] {
        std::puts("message timed out");
        std::fflush(stdout);
        _exit(3);
    });
    return Application()->Run();
}

// ------------------------------------------------------------------ parent

// What a child printed: stamps as seconds after the spawn, figures as is.
struct TChildResult {
    std::map<std::string, double> values;
    std::vector<std::string> messages;
    std::vector<std::string> gaps;  // the timer's gaps over 20 ms
    bool Has(const char* key) const { return values.count(key) > 0; }
    double operator[](const char* key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? -1 : it->second;
    }
};

std::string SelfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "bench_window";
    path[n] = 0;
    return path;
}

TChildResult RunChildProcess(const std::string& folder, const char* what)
{
    static const std::string self = SelfPath();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args = {self, "--child", folder, what};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const std::int64_t start = NowNs();
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", self.c_str(), std::strerror(spawned));
        std::exit(1);
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    TChildResult result;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        const std::string line = text.substr(from, to - from);
        from = to + 1;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (key == "message")
            result.messages.push_back(value);
        else if (key == "gap")
            result.gaps.push_back(value);
        else if (key == "main" || key == "created" || key == "paint-begin" || key == "first-paint" || key == "loaded")
            result.values[key] = double(std::atoll(value.c_str()) - start) / 1e9;
        else
            result.values[key] = std::atof(value.c_str());
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.messages.push_back("child ended with status " + std::to_string(status));
    return result;
}

// The tables of the memory figures.
enum class TShape { Mixed, Integers, Texts };

const char* ShapeName(TShape shape)
{
    switch (shape) {
    case TShape::Mixed: return "window";
    case TShape::Integers: return "ints";
    case TShape::Texts: return "texts";
    }
    return "?";
}

const char* ShapeLabel(TShape shape)
{
    switch (shape) {
    case TShape::Mixed: return "ten mixed columns";
    case TShape::Integers: return "eight small integers";
    case TShape::Texts: return "three short texts";
    }
    return "?";
}

void Check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "cannot write the table: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// "Cars" of eight integer columns (0 to 999) or three text columns (3 to 12
// random letters, so that no two texts need be alike), `rows` records.
void WriteNarrowTable(const std::string& path, TShape shape, std::int64_t rows)
{
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    Check(db, sqlite3_open(path.c_str(), &db));
    Check(db, sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr));
    const int columns = shape == TShape::Integers ? 8 : 3;
    std::string create = "CREATE TABLE Cars (", insert = "INSERT INTO Cars VALUES (";
    for (int c = 0; c < columns; ++c) {
        create += std::string(c ? ", " : "") + char('A' + c) + (shape == TShape::Integers ? " INTEGER" : " TEXT");
        insert += c ? ", ?" : "?";
    }
    Check(db, sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr));
    sqlite3_stmt* stmt = nullptr;
    Check(db, sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &stmt, nullptr));
    std::uint32_t state = 12345;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    char text[16];
    for (std::int64_t row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            if (shape == TShape::Integers) {
                sqlite3_bind_int(stmt, c + 1, int(next() % 1000));
            } else {
                const int length = 3 + int(next() % 10);
                for (int i = 0; i < length; ++i)
                    text[i] = char('a' + next() % 26);
                sqlite3_bind_text(stmt, c + 1, text, length, SQLITE_TRANSIENT);
            }
        }
        Check(db, sqlite3_step(stmt));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// The folder holding cars.mdb of `rows` records, made when missing.
std::string FolderFor(const QString& base, std::int64_t rows, TShape shape = TShape::Mixed)
{
    const QString folder = QDir(base).filePath(QStringLiteral("%1-%2").arg(QLatin1String(ShapeName(shape))).arg(rows));
    const QString file = QDir(folder).filePath(QStringLiteral("cars.mdb"));
    if (!QFileInfo::exists(file)) {
        std::printf("making %s ...\n", file.toLocal8Bit().constData());
        std::fflush(stdout);
        QDir().mkpath(folder);
        if (shape == TShape::Mixed)
            WriteWideTable(file.toStdString(), "Cars", rows);
        else
            WriteNarrowTable(file.toStdString(), shape, rows);
    }
    return folder.toStdString();
}

std::string CarsFile(const std::string& folder)
{
    return folder + "/cars.mdb";
}

double FileMb(const std::string& folder)
{
    return double(QFileInfo(QString::fromStdString(CarsFile(folder))).size()) / (1024.0 * 1024.0);
}

// The figures of one table size.
struct TSizeFigures {
    const char* label;
    double fileMb = 0, created = 0, first = 0, load = 0, scan = 0, stall = -1, stallWorst = -1, peakMb = 0;
};

double MedianOf(const std::vector<TChildResult>& runs, const char* key)
{
    std::vector<double> v;
    for (const TChildResult& r : runs)
        if (r.Has(key))
            v.push_back(r[key]);
    return v.empty() ? -1 : Median(v);
}

void ReportMessages(const char* label, const std::vector<TChildResult>& runs)
{
    for (const TChildResult& r : runs)
        for (const std::string& m : r.messages)
            std::printf("  (%s: %s)\n", label, m.c_str());
}

TSizeFigures Summarise(const char* label, const std::string& folder, const std::vector<TChildResult>& runs,
                       const std::vector<double>& scans)
{
    TSizeFigures f;
    f.label = label;
    f.fileMb = FileMb(folder);
    f.created = MedianOf(runs, "created");
    f.first = MedianOf(runs, "first-paint");
    f.load = MedianOf(runs, "loaded");
    f.scan = Median(scans);
    f.stall = MedianOf(runs, "stall-ms");
    for (const TChildResult& r : runs) {
        f.stallWorst = std::max(f.stallWorst, r["stall-ms"]);
        f.peakMb = std::max(f.peakMb, r["peak-kb"] / 1024.0);
    }
    return f;
}

// The gaps over 20 ms of the run with the longest stall.
void PrintGaps(const char* label, const std::vector<TChildResult>& runs)
{
    const auto worst = std::max_element(runs.begin(), runs.end(), [](const TChildResult& a, const TChildResult& b) {
        return a["stall-ms"] < b["stall-ms"];
    });
    if (worst == runs.end() || worst->gaps.empty())
        return;
    std::printf("  gaps over 20 ms at %s (run with the longest stall; time after the first paint):\n", label);
    for (const std::string& gap : worst->gaps)
        std::printf("    %s\n", gap.c_str());
}

void PrintHeader()
{
    std::printf("%-8s %8s %9s %8s %8s %8s %7s %9s %9s %8s %6s\n", "records", "file MB", "created s", "first s",
                "load s", "scan s", "load/x", "stall ms", "(worst)", "peak MB", "peak/x");
}

void PrintRow(const TSizeFigures& f)
{
    std::printf("%-8s %8.2f %9.3f %8.3f %8.3f %8.3f %7.2f ", f.label, f.fileMb, f.created, f.first, f.load, f.scan,
                f.load / f.scan);
    if (f.stall < 0)
        std::printf("%9s %9s ", "-", "-");
    else
        std::printf("%9.1f %9.1f ", f.stall, f.stallWorst);
    std::printf("%8.1f %6.2f\n", f.peakMb, f.peakMb / f.fileMb);
}

// What the records of `rows` add to the peak of the window, against the
// file's size; one child on the table and one on the empty table.
void ReportMemory(const QString& base, TShape shape, std::int64_t rows, const char* label)
{
    const std::string empty = FolderFor(base, 0, shape);
    const std::string full = FolderFor(base, rows, shape);
    const TChildResult emptyRun = RunChildProcess(empty, "memory");
    const TChildResult fullRun = RunChildProcess(full, "memory");
    ReportMessages(label, {emptyRun, fullRun});
    const double added = (fullRun["peak-kb"] - emptyRun["peak-kb"]) / 1024.0;
    const double fileMb = FileMb(full);
    std::printf("%-4s %-21s file %8.1f MB, peak %8.1f MB (empty table %6.1f MB), records add %8.1f MB: %.2fx "
                "(target <= 1.0x)\n",
                label, ShapeLabel(shape), fileMb, fullRun["peak-kb"] / 1024.0, emptyRun["peak-kb"] / 1024.0, added,
                added / fileMb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], argv[3]);

    bool tenMillion = false;
    QString base = QStringLiteral("/tmp/cars-bench");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--10m") == 0)
            tenMillion = true;
        else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: bench_window [--10m] [folder for the generated files]\n");
            return 2;
        } else
            base = QString::fromLocal8Bit(argv[i]);
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::string small = FolderFor(base, 100);
    const std::string large = FolderFor(base, 1000000);
    std::vector<TChildResult> smallRuns, largeRuns;
    std::vector<double> smallScans, largeScans;
    for (int round = 0; round < kRounds; ++round) {
        smallRuns.push_back(RunChildProcess(small, "window"));
        largeRuns.push_back(RunChildProcess(large, "window"));
        smallScans.push_back(Seconds([&] { BareScan(CarsFile(small), "Cars"); }));
        largeScans.push_back(Seconds([&] { BareScan(CarsFile(large), "Cars"); }));
    }
    const TSizeFigures s = Summarise("100", small, smallRuns, smallScans);
    const TSizeFigures l = Summarise("1M", large, largeRuns, largeScans);
    std::printf("Times from process start; medians of %d runs (stall: median and worst).\n", kRounds);
    PrintHeader();
    PrintRow(s);
    PrintRow(l);
    ReportMessages("100", smallRuns);
    ReportMessages("1M", largeRuns);
    std::printf("first paint 1M / 100: %.2fx (target <= 1.2x)\n", l.first / s.first);
    std::printf("full load 1M / bare scan: %.2fx (target <= 1.2x)\n", l.load / l.scan);
    if (l.stall < 0)
        std::printf("longest stall at 1M while loading: - (the load ended before the first paint)\n");
    else
        std::printf("longest stall at 1M while loading: %.1f ms, worst run %.1f ms (target <= 50 ms)\n", l.stall,
                    l.stallWorst);
    PrintGaps("1M", largeRuns);
    std::printf("peak memory 1M / file: %.2fx (target <= 2x)\n", l.peakMb / l.fileMb);

    std::printf("\nWhat the records add to the peak memory, against the file (one run each):\n");
    for (TShape shape : {TShape::Mixed, TShape::Integers, TShape::Texts})
        ReportMemory(base, shape, 1000000, "1M");
    if (tenMillion)
        for (TShape shape : {TShape::Mixed, TShape::Integers, TShape::Texts})
            ReportMemory(base, shape, 10000000, "10M");

    if (tenMillion) {
        const std::string huge = FolderFor(base, 10000000);
        const TChildResult run = RunChildProcess(huge, "last");
        const std::vector<double> scan = {Seconds([&] { BareScan(CarsFile(huge), "Cars"); })};
        const TChildResult early = RunChildProcess(huge, "end-early");
        const TSizeFigures h = Summarise("10M", huge, {run}, scan);
        std::printf("\n10M records, one run:\n");
        PrintHeader();
        PrintRow(h);
        ReportMessages("10M", {run, early});
        PrintGaps("10M", {run});
        std::printf("after the load: Ctrl+End %.1f ms (at the last record: %s), edit there %.1f ms (%s; Edit %.1f, "
                    "SetText %.1f, Post %.1f), footer %.1f ms\n",
                    run["last-ms"], run["at-last"] == 1 ? "yes" : "NO", run["edit-ms"],
                    run["edit-ok"] == 1 ? "posted" : "NOT posted", run["edit-begin-ms"], run["edit-text-ms"],
                    run["edit-post-ms"], run["footer-ms"]);
        std::printf("Ctrl+End at the first paint (second run; first paint %.3f s): %.1f ms\n", early["first-paint"],
                    early["end-early-ms"]);
    }
    return 0;
}
