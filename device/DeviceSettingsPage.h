#pragma once
// The device settings page: the device's addresses, report times, input lock
// and packet collectors.

#include <QWidget>

class TFormRd;

class DeviceSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit DeviceSettingsPage(TFormRd& rd, QWidget* parent = nullptr);

private:
    TFormRd& rd_;
};
