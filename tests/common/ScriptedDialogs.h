#pragma once
// Answers the operator's questions and file choices from a script and records what was asked.

#include <string>
#include <vector>

#include "platform/Seams.h"

class ScriptedDialogs : public Dialogs {
public:
    struct Question {
        std::string text;
        bool withCancel;
        int x, y;
    };
    struct FileChoice {
        std::string title, startDir, filter, defaultExt;
    };
    std::vector<Answer> answers;      // next answers; Cancel when none is left
    std::vector<std::string> files;   // next chosen files; cancelled when none is left
    std::vector<Question> asked;
    std::vector<std::string> messages;
    std::vector<FileChoice> fileDialogs;

    Answer ask(const std::string& text, bool withCancel, int x, int y) override
    {
        asked.push_back({text, withCancel, x, y});
        if (answers.empty())
            return Answer::Cancel;
        Answer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void message(const std::string& text, int, int) override { messages.push_back(text); }
    std::string openFile(const std::string& title, const std::string& startDir, const std::string& filter,
                         const std::string& defaultExt) override
    {
        return choose({title, startDir, filter, defaultExt});
    }
    std::string saveFile(const std::string& title, const std::string& startDir, const std::string& filter,
                         const std::string& defaultExt) override
    {
        return choose({title, startDir, filter, defaultExt});
    }

private:
    std::string choose(const FileChoice& c)
    {
        fileDialogs.push_back(c);
        if (files.empty())
            return {};
        std::string f = files.front();
        files.erase(files.begin());
        return f;
    }
};
