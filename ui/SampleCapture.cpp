// The menu entries of the collected TS packets: saved from and loaded into
// the sample of the TS packet collector page.
#include <QAction>

#include "Base1.h"
#include "analysis/SampleCapturePage.h"

void TFormR::connectSampleCapture()
{
    connect(menuEntry("Save Collected TS Packets as ... (*.ts)"), &QAction::triggered, TabSheet9,
            &SampleCapturePage::SaveCollectedTSPacketsasts1Click);
    connect(menuEntry("Load Collected TS Packets from ... (*.ts)"), &QAction::triggered, TabSheet9,
            &SampleCapturePage::LoadCollectedPacketsfromts1Click);
}
