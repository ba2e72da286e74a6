#pragma once
// The table packet analyzer page: the packets of the input's PSI capture, one
// per grid row, in hexadecimal, character or decimal form, coloured by the
// table their PID carries, over the capture slots the operator chooses.

#include <QWidget>
#include <array>
#include <cstdint>

class ByteGrid;
class MemStream;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;
class TFormRd;

class TablePacketPage : public QWidget {
    Q_OBJECT
public:
    explicit TablePacketPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel55; // lamp of the PSI reads
    QPushButton* RefreshPSIButton7; // reads the input's PSI capture
    QPushButton* Button9; // "Erase PSI Analyzer Packets" of the input
    QLabel* Label68; // help caption of the colour packet selector
    ByteGrid* DGrid7;
    QScrollBar* DgridSBar7;
    // Byte form: "Hexa", "ASCII", "Dec".
    QToolButton* SpeedButton10;
    QToolButton* SpeedButton11;
    QToolButton* SpeedButton12;
    // View: "Time", "PID", "Table", "Section", "Header".
    QToolButton* SpeedButton13;
    QToolButton* SpeedButton14;
    QToolButton* SpeedButton15;
    QToolButton* SpeedButton16;
    QToolButton* SpeedButton17;
    QLabel* Panel74;  // "Selected PID:"
    QLineEdit* Edit14; // number of the PMT of "Selected PMT"
    QCheckBox* ExPSI1_CheckBox8; // "Extended PSI Analyzer Mode"
    QWidget* Panel12; // buttons of the further tables
    QPushButton* ViewPATButton7;
    QPushButton* ViewCATButton7;
    QPushButton* ViewNITButton7;
    QPushButton* ViewSDTButton7;
    QPushButton* ViewBATButton7;
    QPushButton* ViewTDTButton7;
    QPushButton* ViewEITButton7;
    QPushButton* ViewMIPButton7;
    QPushButton* ViewPMTButton7;
    QPushButton* ViewSelPMTButton7;
    QPushButton* TSDTButton7;
    QPushButton* RSTButton7;
    QPushButton* INSButton7;
    QPushButton* MEASButton7;
    QPushButton* DITButton7;
    QPushButton* SITButton7;
    QPushButton* ViewNITotherButton7;
    QPushButton* ViewSDTotherButton7;
    QPushButton* ViewEITotherButton7;
    QPushButton* RNTButton7;
    QPushButton* ViewPacketsButton7;

    // The selection: its first packet (ViewPacketsButton7.Tag) and its packet
    // count (ErasePSIdataButton7.Tag); the selected PID (Panel74.Tag), the
    // number of the selected PMT (Edit14.Tag) and the format word (SpeedButton13.Tag).
    int selectionFirst = 0;
    int selectionCount = 0;
    int bytesPerRowTag = 188; // DgridSBar7.Tag
    int selectedPid = -1; // none until the operator clicks a row
    int selectedPmt = 1;
    uint32_t formatTag = 0;
    // Row colours of the rows shown: colour, and bit 24 for a payload unit start.
    std::array<uint32_t, 22> SlotRowColours{};

    // Count capture slots from slot: selected, scrolled to their first packet and shown.
    void SelectPacketSlot(int slot, int count);
    // Redraws the grid in the format the speed buttons choose.
    void FormatButtonsClick();
    void ShowSlotPackets(const MemStream& stream, int first, uint32_t format);
    void ColourSlotRows(const MemStream& stream, int firstPacket, uint32_t format);
    // The PID of the clicked row becomes the selected PID.
    void DGrid7SelectCell(int col, int row);
    void SaveTSSampleasts1Click();
    // The extended mode as the check box shows it, without running its handler.
    void showExtendedMode(bool on);

private:
    bool isActivePage() const;
    void writeTimes(int row, int64_t packet, uint32_t format);
    TFormRd& rd_;
};
