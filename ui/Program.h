#pragma once
// The program's run once its application object exists: the main window
// created and shown, the event loop until the window closes. main() is this
// after making the application; the start-up bench runs the same.

class QApplication;

int runProgram(QApplication& app);
