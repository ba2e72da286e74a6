#pragma once
// The main window of the program.

#include <QMainWindow>
#include <memory>

#include "device/FormRd.h"

class TFormR : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormR(QWidget* parent = nullptr);
    ~TFormR() override;

    void FormCreate();

    TFormRd* FormRd;
};
