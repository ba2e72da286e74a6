// Every way a file comes in, tried with what an operator may pick by mistake:
// a device, a FIFO, a folder, an empty file, a very long file and a file of
// another kind. Each load returns at once, says so in the status line, and
// leaves what the window shows and what the program holds as it was.

#include <QAbstractButton>
#include <QAction>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QXYSeries>
#include <filesystem>
#include <map>
#include <fstream>
#include <random>
#include <sys/stat.h>

#include "WindowFixture.h"
#include "device/FormRd.h"
#include "measure/InputDataRatePage.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Device, Fifo, Folder, Empty, Huge, Other };
const char* kindName(Kind k)
{
    static const char* const names[] = {"device", "fifo", "folder", "empty", "200 MB", "other kind"};
    return names[static_cast<int>(k)];
}

class HostileFiles : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        kx().ProgramDir = dir.path().string();
        kx().SettingsFile = dir.file("Settings/RQ6203a.ini");
        for (const char* sub : {"Settings", "TR290", "Sources", "DataRate"})
            fs::create_directories(dir.path() / sub);
    }

    // What a wrong file must not change: every text, check and chart the
    // window shows (the status line aside) and the images loads fill.
    using Shown = std::map<std::string, std::string>;
    Shown snapshot() const
    {
        Shown s;
        // Keyed by the names of the widget and its parents, so a widget made
        // on the way does not move the keys of the others.
        auto put = [&](const QObject* o, const std::string& v) {
            std::string key;
            for (const QObject* p = o; p && p != w.get(); p = p->parent())
                key = p->objectName().toStdString() + "/" + key;
            while (s.count(key))
                key += "+";
            s[key] = v;
        };
        const QWidget* status = w->FormRd->ComLab;
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (l != status)
                put(l, l->text().toStdString());
        for (const QLineEdit* e : w->findChildren<QLineEdit*>())
            put(e, e->text().toStdString());
        for (const QPlainTextEdit* e : w->findChildren<QPlainTextEdit*>())
            put(e, e->toPlainText().toStdString());
        for (const QTableWidget* t : w->findChildren<QTableWidget*>()) {
            std::string cells;
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (const QTableWidgetItem* i = t->item(r, c))
                        cells += i->text().toStdString() + '|';
            put(t, cells);
        }
        for (const QTreeWidget* t : w->findChildren<QTreeWidget*>())
            put(t, std::to_string(t->topLevelItemCount()));
        for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
            put(b, b->isChecked() ? "checked" : "");
        for (const QXYSeries* x : w->findChildren<QXYSeries*>())
            put(x, std::to_string(x->count()));
        const TKXnet& k = w->FormRd->KXnet;
        const std::pair<const char*, const MemStream*> images[] = {
            {"IPConnTable", &k.IPConnTable}, {"m290", &k.m290},
            {"PsiCapture", &k.PsiCapture},   {"TsSample", &k.TsSample},
            {"TsSampleTimes", &k.TsSampleTimes}, {"PsiArrivalTimes", &k.PsiArrivalTimes},
            {"DataRateHistory", &k.DataRateHistory}, {"PcrRecords", &k.PcrRecords}};
        for (const auto& [name, m] : images) {
            const std::vector<uint8_t> b = m->bytes(0, m->size());
            s[name] = std::string(b.begin(), b.end());
        }
        std::string conf;
        for (const auto& row : k.PsiConfTable)
            for (uint32_t v : row)
                conf += std::to_string(v) + ',';
        s["PsiConfTable"] = conf;
        return s;
    }
    static std::string changes(const Shown& before, const Shown& after)
    {
        std::string out;
        for (const auto& [key, value] : after)
            if (auto it = before.find(key); it == before.end() || it->second != value)
                out += key + " ";
        return out;
    }

    // Puts the thing of a kind at path; the FIFO has no writer, so opening it blocks.
    void place(Kind kind, const std::string& path, bool textLoader)
    {
        fs::remove_all(path);
        switch (kind) {
        case Kind::Device:
            fs::create_symlink("/dev/zero", path);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Kind::Folder:
            fs::create_directory(path);
            break;
        case Kind::Empty:
            testutil::writeFile(path, "");
            break;
        case Kind::Huge:
            testutil::writeFile(path, randomBytes(4096));
            fs::resize_file(path, 200u << 20); // sparse: nothing more is written
            break;
        case Kind::Other:
            testutil::writeFile(path, textLoader ? randomBytes(4096)
                                                 : std::string("Shopping list\r\nmilk\r\nbread\r\n"));
            break;
        }
    }
    static std::string randomBytes(size_t n)
    {
        std::mt19937 gen(6203);
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(gen());
        return s;
    }
    testutil::TempDir dir;
};

long peakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace

TEST_F(HostileFiles, EveryLoaderRefusesWhatIsNotItsFileAndKeepsWhatWasShown)
{
    struct Loader {
        const char* name;
        int32_t page;     // the page whose menu entries the load needs
        const char* file; // a fixed file of the program folder, or nullptr: chosen in the dialog
        bool text;        // a text file (ini, txt): its wrong kind is binary
        std::function<void(TFormR&)> load;
    };
    auto menu = [](const char* caption) {
        return [caption](TFormR& w) {
            QAction* a = w.menuEntry(caption);
            ASSERT_TRUE(a && a->isEnabled()) << caption;
            a->trigger();
        };
    };
    const Loader loaders[] = {
        {"Load Settings", 1, "Settings/RQ6203a.ini", true, menu("Load Settings")},
        {"IP connection list", 1, nullptr, true, menu("Load IP Connection List from ... (*.ini)")},
        {"data rate file", 3, nullptr, false, menu("Load Input Data Rate File from ... (*.dat)")},
        {"data rate history", 3, "DataRate/Input_DR.dat", false,
         [](TFormR& w) { w.TabSheet3->DfromFileSButton2->click(); }},
        {"IP diagnostics", 4, nullptr, true, menu("Load IP Network Diagnostics from ... (*.txt)")},
        {"PID report", 5, nullptr, true, menu("Load PID Analyzer Report from ... (*.txt)")},
        {"PSI configuration", 6, nullptr, true, menu("Load PSI Channel Configuration from ... (*.ini)")},
        {"PSI data base", 6, nullptr, false, menu("Load PSI Analyzer Data Base from ... (*.dat)")},
        {"arrival times", 7, nullptr, false, menu("Load Packet Arrival Time from ... (ATxxx.dat)")},
        {"PCR data base", 8, nullptr, false, menu("Load PCR Data Base from ... (*.dat)")},
        {"collected TS packets", 9, nullptr, false, menu("Load Collected TS Packets from ... (*.ts)")},
        {"alarm settings", 10, nullptr, true, menu("Load Alarm Settings from ... (*.ini)")},
        {"default limits", 10, "TR290/Limit290.ini", true,
         menu("Load default Limits and Settings for Alarm Platform")},
        {"sample srp", 0, "Sources/mintaSRP.srp", false, [](TFormR& w) { w.MintasrpButtonClick(); }},
    };
    const long memoryBefore = peakMemoryKb();
    for (const Loader& l : loaders)
        for (Kind kind : {Kind::Device, Kind::Fifo, Kind::Folder, Kind::Empty, Kind::Huge, Kind::Other}) {
            SCOPED_TRACE(std::string(l.name) + ", " + kindName(kind));
            if (l.page)
                w->selectPage(l.page);
            const std::string path = l.file ? dir.file(l.file) : dir.file("chosen");
            place(kind, path, l.text);
            if (!l.file)
                dialogs->files = {path};
            // A question asked on the way (e.g. erase or replace) is answered No.
            dialogs->answers.assign(4, Dialogs::Answer::No);
            w->FormRd->setStatus("before");
            const Shown before = snapshot();
            l.load(*w);
            const std::string status = w->FormRd->ComLab->toolTip().isEmpty()
                                           ? w->FormRd->ComLab->text().toStdString()
                                           : w->FormRd->ComLab->toolTip().toStdString();
            EXPECT_NE(status.find(path), std::string::npos) << status;
            EXPECT_EQ(changes(before, snapshot()), "");
            EXPECT_TRUE(dialogs->files.empty());
        }
    EXPECT_LT(peakMemoryKb() - memoryBefore, 100 * 1024);
}
