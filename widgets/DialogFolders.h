/*
 * Holds the start folders of ten open and ten save file dialogs and builds all twenty from one
 * base folder, each a sub-folder appended to the base. Several save dialogs share a folder with an
 * open dialog, and SaveDialog1 and SaveDialog4 are the same folder.
 */
#pragma once
// Start folders of the file dialogs: each data kind has its own sub-folder of
// the program folder. Nothing creates these folders.

#include <string>

struct DialogFolders {
    std::string OpenDialog1, OpenDialog2, OpenDialog3, OpenDialog4, OpenDialog5, OpenDialog6, OpenDialog7,
        OpenDialog8, OpenDialog9, OpenDialog10;
    std::string SaveDialog1, SaveDialog2, SaveDialog3, SaveDialog4, SaveDialog5, SaveDialog6, SaveDialog7,
        SaveDialog8, SaveDialog9, SaveDialog10;
};

inline DialogFolders makeDialogFolders(const std::string& base)
{
    // Each path ends in a slash, so a file name can be appended directly: a base "data" and "PCR"
    // give "data/PCR/", and "Settings/PSIconfd" nests two levels down.
    auto in = [&base](const char* sub) { return base + "/" + sub + "/"; };
    DialogFolders f;
    f.OpenDialog1 = in("TextFile");
    f.OpenDialog2 = in("IPconPGM");
    f.OpenDialog3 = in("DataRate");
    f.OpenDialog4 = in("TSsample");
    f.OpenDialog5 = in("PCR");
    f.OpenDialog6 = in("ArrTime");
    f.OpenDialog7 = in("Settings/PSIconfd");
    f.OpenDialog8 = in("Reports");
    f.OpenDialog9 = in("PSI_anal");
    f.OpenDialog10 = in("TR290");
    f.SaveDialog1 = in("TSsample");
    f.SaveDialog2 = in("IPconPGM");
    f.SaveDialog3 = in("TextFile");
    f.SaveDialog4 = in("TSsample");
    f.SaveDialog5 = in("PCR");
    f.SaveDialog6 = in("ArrTime");
    f.SaveDialog7 = in("Settings/PSIconfd");
    f.SaveDialog8 = in("Reports");
    f.SaveDialog9 = in("PSI_anal");
    f.SaveDialog10 = in("TR290");
    return f;
}
