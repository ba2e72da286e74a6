#pragma once
// The reserved page, reachable only by its page code.

#include <QWidget>

class TFormRd;

class ReservedPage : public QWidget {
    Q_OBJECT
public:
    explicit ReservedPage(TFormRd& rd, QWidget* parent = nullptr);

private:
    TFormRd& rd_;
};
