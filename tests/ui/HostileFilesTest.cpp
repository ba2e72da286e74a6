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
const char* const kKindNames[] = {"device", "fifo", "folder", "empty", "200 MB", "other kind"};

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

    // What a wrong file must not change: every text, check and chart of the
    // window (the status line aside) and the images loads fill, keyed by the
    // names of the widget and its parents.
    using Shown = std::map<std::string, std::string>;
    Shown snapshot() const
    {
        Shown s;
        for (const QObject* o : w->findChildren<QObject*>()) {
            std::string v;
            if (auto* l = qobject_cast<const QLabel*>(o); l && l != w->FormRd->ComLab)
                v = l->text().toStdString();
            else if (auto* e = qobject_cast<const QLineEdit*>(o))
                v = e->text().toStdString();
            else if (auto* m = qobject_cast<const QPlainTextEdit*>(o))
                v = m->toPlainText().toStdString();
            else if (auto* b = qobject_cast<const QAbstractButton*>(o))
                v = b->isChecked() ? "checked" : "";
            else if (auto* x = qobject_cast<const QXYSeries*>(o))
                v = std::to_string(x->count());
            else if (auto* t = qobject_cast<const QTreeWidget*>(o))
                v = std::to_string(t->topLevelItemCount());
            else if (auto* t = qobject_cast<const QTableWidget*>(o))
                for (int r = 0; r < t->rowCount() * t->columnCount(); ++r)
                    if (const QTableWidgetItem* i = t->item(r / t->columnCount(), r % t->columnCount()))
                        v += i->text().toStdString() + '|';
            std::string key;
            for (const QObject* p = o; p && p != w.get(); p = p->parent())
                key = p->objectName().toStdString() + "/" + key;
            while (s.count(key))
                key += "+";
            s[key] = v;
        }
        const TKXnet& k = w->FormRd->KXnet;
        int image = 0;
        for (const MemStream* m : {&k.IPConnTable, &k.m290, &k.PsiCapture, &k.TsSample, &k.TsSampleTimes,
                                   &k.PsiArrivalTimes, &k.DataRateHistory, &k.PcrRecords}) {
            const std::vector<uint8_t> b = m->bytes(0, m->size());
            s["image " + std::to_string(++image)] = std::string(b.begin(), b.end());
        }
        s["PsiConfTable"] = std::string(reinterpret_cast<const char*>(k.PsiConfTable.data()), sizeof k.PsiConfTable);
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

    // Puts the thing of a kind at path; the FIFO has no writer, so opening it would block.
    void place(Kind kind, const std::string& path, bool textLoader)
    {
        fs::remove_all(path);
        std::mt19937 gen(6203);
        std::string noise(4096, '\0');
        for (char& c : noise)
            c = static_cast<char>(gen());
        if (kind == Kind::Device)
            fs::create_symlink("/dev/zero", path);
        else if (kind == Kind::Fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (kind == Kind::Folder)
            fs::create_directory(path);
        else
            testutil::writeFile(path, kind == Kind::Empty                ? ""
                                      : kind == Kind::Huge || textLoader ? noise
                                                                         : "Shopping list\r\nmilk\r\nbread\r\n");
        if (kind == Kind::Huge)
            fs::resize_file(path, 200u << 20); // sparse: nothing more is written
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
        {"default limits", 10, "TR290/DefLimit.ini", true,
         menu("Load default Limits and Settings for Alarm Platform")},
        {"sample srp", 0, "Sources/mintaSRP.srp", false, [](TFormR& w) { w.MintasrpButtonClick(); }},
    };
    [[maybe_unused]] const long memoryBefore = peakMemoryKb();
    for (const Loader& l : loaders)
        for (Kind kind : {Kind::Device, Kind::Fifo, Kind::Folder, Kind::Empty, Kind::Huge, Kind::Other}) {
            SCOPED_TRACE(std::string(l.name) + ", " + kKindNames[static_cast<int>(kind)]);
            if (l.page)
                w->selectPage(l.page);
            const std::string path = l.file ? dir.file(l.file) : dir.file("chosen");
            place(kind, path, l.text);
            if (!l.file) {
                // What a load does before the file is chosen (a Stop) is no change by the file.
                l.load(*w);
                dialogs->files = {path};
            }
            // A question asked on the way (e.g. erase or replace) is answered No.
            dialogs->answers.assign(4, Dialogs::Answer::No);
            w->FormRd->setStatus("before");
            const Shown before = snapshot();
            l.load(*w);
            const QLabel* line = w->FormRd->ComLab; // a text cut at the line's width is whole in its tool tip
            const std::string status = (line->toolTip().isEmpty() ? line->text() : line->toolTip()).toStdString();
            EXPECT_NE(status.find(path), std::string::npos) << status;
            EXPECT_EQ(changes(before, snapshot()), "");
            EXPECT_TRUE(dialogs->files.empty());
        }
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer keeps freed memory in quarantine
    EXPECT_LT(peakMemoryKb() - memoryBefore, 100 * 1024);
#endif
}
