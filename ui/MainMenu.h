#pragma once
// The main menu of the window: its menus and entries in order. The entries'
// handlers belong to the pages and features that use them; the page switch
// enables and disables the page-dependent entries by their captions.

#include <QString>
#include <map>

class QAction;
class QMenuBar;

// Fills the menu bar and returns every entry by its caption.
std::map<QString, QAction*> BuildMainMenu(QMenuBar* bar);
