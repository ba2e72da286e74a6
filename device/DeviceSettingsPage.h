#pragma once
// The device settings page: the device's addresses, MACs, gateways, report
// times, input lock and analyzer input configuration as the device reports
// them, and the lamps of the setting commands.

#include <QWidget>
#include <cstdint>

struct GatewayBlock;
struct StatusAnswer;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFormRd;

class DeviceSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit DeviceSettingsPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel41;       // lamp of the query beside "Query - Read Settings from Device"
    QPushButton* Button2;  // "Query - Read Settings from Device"

    QLineEdit *Edit4, *Edit5;   // control / analyzer input IP address
    QLineEdit *Edit6, *Edit7;   // MAC addresses
    QCheckBox *CheckBox1, *CheckBox3; // "Use Norvatelix Auto MAC Address"
    QLineEdit *Edit8, *Edit9, *Edit10, *Edit11; // gateways and network masks
    QCheckBox *CheckBox4, *CheckBox5; // "No Gateway"
    QLabel *Label34, *Label35, *Label39, *Label40; // gateway status and MAC
    QSpinBox *UpDown4, *ARP_UpDown, *IGMP_UpDown;
    QLabel *Label84, *Label58, *Label59;
    QLineEdit* Edit12; // lock key
    QRadioButton *RadioButton1, *RadioButton2;
    QCheckBox *CheckBox15, *CheckBox16, *CheckBox17;
    QLineEdit* Edit17; // user text
    QPushButton* Button12; // "Erase all of  Device Counters"
    QPushButton* Button11; // "Erase all of  Device SDRAM"
    QPushButton* Button6;  // "Set Device Timer"

    // The network setting commands, one per group.
    QPushButton *ReplaceIPAddressButton, *ReplaceIP_OutputButton, *ReplaceInMACButton, *ReplaceOutMACButton,
        *GW_Mask_In_Button, *SetOutputGatewayMaskButton, *InputLockButton, *SetOutputLockButton, *SetUserTextButton,
        *SetARP_IGMP_ReportTimeButton, *Button16;
    // The gateway and mask values last sent, as the fields showed them.
    uint32_t Edit8Tag = 0, Edit9Tag = 0, Edit10Tag = 0, Edit11Tag = 0;

    // The command lamps of the page's groups, in the order of the groups.
    QLabel *Panel29, *Panel31, *Panel33, *Panel35, *Panel37, *Panel39, *Panel43, *Panel45, *Panel47, *Panel54,
        *Panel94, *Panel22;
    QLabel* Panel50; // lamp of the user text command

    // What this page shows of a valid status answer.
    void showStatusAnswer(const StatusAnswer& s);
    // Parts of it, each as the acknowledgement of a setting command shows it.
    // input 0 is the control input, 1 the analyzer input.
    void showMac(int input, uint8_t mode, const uint8_t* mac);
    void showGateway(int input, const GatewayBlock& g);
    void showLockState(uint8_t state);
    void showAnalyzerInputConfig(uint8_t config);

    // The report time labels of the up-down controls.
    static QString arpText(int seconds);
    static QString igmpText(int seconds);

private:
    QGroupBox* group(const char* lampName, QLabel*& lamp, const QString& title);
    TFormRd& rd_;
};
