#pragma once
// The one-touch device configurator page: one check box and one lamp per
// row of the configuration sequence, and the button that starts it.

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class TFormRd;

class OneTouchPage : public QWidget {
    Q_OBJECT
public:
    explicit OneTouchPage(TFormRd& rd, QWidget* parent = nullptr);

    static constexpr int kRows = 12;

    QCheckBox* CheckBox18; // "Load IP Connection List"
    QCheckBox* CheckBox19;
    QCheckBox* CheckBox20;
    QCheckBox* CheckBox21;
    QCheckBox* CheckBox22;
    QCheckBox* CheckBox23;
    QCheckBox* CheckBox24;
    QCheckBox* CheckBox25;
    QCheckBox* CheckBox26;
    QCheckBox* CheckBox27;
    QCheckBox* CheckBox28;
    QCheckBox* CheckBox29; // "Restart the Measurements"
    QLabel* Panel81; // lamp of the step "Load IP Connection List"
    QLabel* Panel82;
    QLabel* Panel83;
    QLabel* Panel84;
    QLabel* Panel85;
    QLabel* Panel86;
    QLabel* Panel87;
    QLabel* Panel88;
    QLabel* Panel89;
    QLabel* Panel90;
    QLabel* Panel91;
    QLabel* Panel92;
    QPushButton* AutoConfigButton20;

    // Row 1..12, top to bottom.
    QCheckBox* rowBox(int row) const { return boxes_[static_cast<size_t>(row - 1)]; }
    QLabel* rowLamp(int row) const { return lamps_[static_cast<size_t>(row - 1)]; }

private:
    TFormRd& rd_;
    std::array<QCheckBox*, kRows> boxes_{};
    std::array<QLabel*, kRows> lamps_{};
};
