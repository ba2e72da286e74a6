#pragma once
// The TS packet collector page: the four packet collectors of the device
// (set up, started, stopped, erased and read back) and the sample grid that
// shows the packets of the chosen collector's sample or of a loaded TS file.

#include <QWidget>
#include <array>
#include <cstdint>

#include "device/KXmainR.h"

struct StatusAnswer;
class ByteGrid;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class QScrollBar;
class QToolButton;
class TFormRd;

class SampleCapturePage : public QWidget {
    Q_OBJECT
public:
    explicit SampleCapturePage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel3; // lamp of the collector commands
    QPlainTextEdit* Memo7; // packet collector settings of the device
    QPushButton* ReadSettingsESButton9; // "Query - Read Settings from Device"
    // " Packet Collector Selector ": items "1".."4" and "File"; item i shows entry i + 1.
    QGroupBox* RGroup9;
    QButtonGroup* RGroup9Items;
    QLineEdit* Edit13; // sample size
    QLineEdit* Edit15; // input
    QLineEdit* Edit16; // PID
    QGroupBox* GroupBox1; // " Sampling Mode "
    QToolButton* StartSButton9;
    QToolButton* StopButton9;
    QToolButton* RealTimeSButton9;
    QPushButton* ReadSampleButton9;
    QPushButton* EraseRingBButton9;
    QLabel* Label74; // "Tref:"
    QLabel* Label75; // "Sample Size:"
    QLabel* Label6;  // selected PID
    ByteGrid* EGrid;
    QScrollBar* ESScrollBar9;
    QToolButton* SpeedButton1; // "Hexa"
    QToolButton* SpeedButton2; // "ASCII"
    QToolButton* SpeedButton3; // "Dec"

    // Label6.Tag: the selected PID, bit 16 = row colouring on.
    int selectedPidTag = 0;
    // SpeedButton1.Tag: the format word of the grid; ESScrollBar9.Tag: bytes per row.
    uint32_t formatTag = 188;
    int bytesPerRowTag = 188;
    // Colours of the rows shown.
    std::array<uint32_t, 22> SampleRowColours{};

    int RGroup9ItemIndex() const;
    // Checks item i without running the choice's handler.
    void setRGroup9ItemIndex(int i);

    // The collector settings the device reports in its status answer.
    void showCollectorSettings(const StatusAnswer& s);

    // Redraws the sample's packet grid in the chosen format.
    void ESScrollBar9Change();
    // Shows the chosen entry and loads its sample file (the status line cleared first).
    void RGroup9Click();
    // The same without touching the status line, for the settings load.
    void showSelectedEntry();
    // A key in one of the three edits: Enter stores their values into the chosen entry.
    void Edit15KeyPress(int key);
    void StartSButton9Click();
    void RealTimeSButton9Click();
    void StopButton9Click();
    void EraseRingBButton9Click();
    void ReadSampleButton9Click();
    void EGridSelectCell(int col, int row);
    void ShowTsSamplePackets(const MemStream& stream, int first, uint32_t format);
    void ColourTsSampleRows(const MemStream& stream, int firstPacket, uint32_t format);
    void SaveCollectedTSPacketsasts1Click();
    void LoadCollectedPacketsfromts1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCollectorEntry& selectedEntry();
    int collectorIndex() const { return RGroup9ItemIndex() & 3; }
    void colourEdits(uint32_t bbggrr);
    void showMode(int mode);
    void sendStart(bool ringMode);
    void acknowledged();
    void eraseStep();
    void readAnswer();
    void unpackAnswer();
    void saveAnswer();
    void writeTimes(int row, int64_t packet, uint64_t firstStamp);
    TFormRd& rd_;
};
