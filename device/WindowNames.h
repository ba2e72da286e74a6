#pragma once
// Components of the main window that code finds by name instead of through a
// page member (device code never includes a page). Every such lookup names its
// component through this table: a name that is not listed, or listed as
// another kind of widget, does not compile, and a test finds every entry in
// the window, once, of its kind and on its tab sheet. So a renamed or missing
// component fails the build or the tests instead of leaving a lamp dark.

#include <QObject>
#include <QString>
#include <array>
#include <string_view>

class QChartView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace window_names {

enum class Kind { Widget, Label, LineEdit, PlainTextEdit, ChartView };

template <class T> constexpr Kind kindOf() = delete;
template <> constexpr Kind kindOf<QWidget>() { return Kind::Widget; }
template <> constexpr Kind kindOf<QLabel>() { return Kind::Label; }
template <> constexpr Kind kindOf<QLineEdit>() { return Kind::LineEdit; }
template <> constexpr Kind kindOf<QPlainTextEdit>() { return Kind::PlainTextEdit; }
template <> constexpr Kind kindOf<QChartView>() { return Kind::ChartView; }

struct Entry {
    std::string_view name;
    Kind kind;
    int sheet; // the tab sheet (1..20) that holds the component
};

inline constexpr std::array kEntries = {
    // Device communication page.
    Entry{"QueryLED", Kind::Label, 1},
    Entry{"Label1", Kind::Label, 1},
    Entry{"Image9", Kind::Label, 1},
    Entry{"Panel26", Kind::Label, 1},
    Entry{"Label22", Kind::Label, 1},
    // Device settings page: the query lamp and the group lamps.
    Entry{"Panel41", Kind::Label, 8},
    Entry{"Panel29", Kind::Label, 8},
    Entry{"Panel31", Kind::Label, 8},
    Entry{"Panel33", Kind::Label, 8},
    Entry{"Panel35", Kind::Label, 8},
    Entry{"Panel37", Kind::Label, 8},
    Entry{"Panel39", Kind::Label, 8},
    Entry{"Panel43", Kind::Label, 8},
    Entry{"Panel45", Kind::Label, 8},
    Entry{"Panel47", Kind::Label, 8},
    Entry{"Panel54", Kind::Label, 8},
    Entry{"Panel94", Kind::Label, 8},
    Entry{"Panel22", Kind::Label, 8},
    // The lamps of the analyzer pages.
    Entry{"Panel64", Kind::Label, 12},
    Entry{"Panel55", Kind::Label, 13},
    Entry{"Panel25", Kind::Label, 14},
    Entry{"Panel76", Kind::Label, 2},
    Entry{"Panel2", Kind::Label, 5},
    Entry{"Panel3", Kind::Label, 9},
    Entry{"Panel69", Kind::Label, 15},
    // What the poll loop writes on its pages.
    Entry{"Label11", Kind::Label, 4},
    Entry{"Memo6", Kind::PlainTextEdit, 4},
    Entry{"Chart2", Kind::ChartView, 10},
    Entry{"Label97", Kind::Label, 15},
    Entry{"Edit21", Kind::LineEdit, 15},
    // Real-time captions of the traffic and IP diagnostics pages, which one Stop switches off.
    Entry{"Label90", Kind::Label, 10},
    Entry{"Label91", Kind::Label, 11},
    // Decorative pictures behind the pages.
    Entry{"Image1", Kind::Label, 7},
    Entry{"Image2", Kind::Label, 8},
    Entry{"Image3", Kind::Label, 4},
    Entry{"Image6", Kind::Label, 20},
    Entry{"Image7", Kind::Label, 11},
    Entry{"Image11", Kind::Label, 5},
    Entry{"Image12", Kind::Label, 9},
    Entry{"Image13", Kind::Label, 17},
    Entry{"Image17", Kind::Label, 16},
    Entry{"Image24", Kind::Label, 19},
};

// A lookup as `kind` fits an entry of that kind; a plain widget lookup fits any entry.
constexpr bool isListed(std::string_view name, Kind kind)
{
    for (const Entry& e : kEntries)
        if (e.name == name)
            return kind == Kind::Widget || kind == e.kind;
    return false;
}

} // namespace window_names

// The name of a listed component, checked against the table when compiled.
template <class T> class ComponentName {
public:
    consteval ComponentName(const char* name) : name_(name)
    {
        if (!window_names::isListed(name, window_names::kindOf<T>()))
            throw "a component found by name must be listed in the window's name table";
    }
    const char* text() const { return name_; }

private:
    const char* name_;
};

// The component of that name below root, or nullptr.
template <class T> T* findComponent(const QObject* root, ComponentName<T> name)
{
    return root ? root->findChild<T*>(QString::fromLatin1(name.text())) : nullptr;
}
