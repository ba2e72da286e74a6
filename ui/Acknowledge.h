#pragma once
// The acknowledgement of a device command is the device's status answer: only
// a whole one confirms the command; anything else leaves the lamps as the
// command set them and says so in the status line.

#include <QLabel>

#include "device/FormRd.h"
#include "device/Frames.h"

inline bool acknowledged(TFormRd& rd, QLabel* comment)
{
    const TKXnet& k = rd.KXnet;
    if (isFullStatusAnswer(k.AnswerStream.data(), static_cast<size_t>(k.AnswerSize.load())))
        return true;
    if (comment)
        comment->setText("False Answer received !");
    rd.setStatus("False answer received !");
    return false;
}

// Appends a confirmation to the command's text in the status line.
inline void appendStatus(TFormRd& rd, const char* text)
{
    if (rd.ComLab)
        rd.setStatus(rd.ComLab->text().toStdString() + text);
}
