// What the entry screen and the editor show, kept in words as they draw it: the browser's page
// reads it out for those who do not see the screen. The desktop keeps it too and reads nothing.
#pragma once

#include <string>

enum class WordedScreen { None, Entry, Editor };

struct ScreenWords {
    WordedScreen screen = WordedScreen::None;
    std::string question;  // the prompt's lines as shown, one after the other
    // The number being typed: the field's label and its text as the keypad's window shows it.
    bool fieldOpen = false;
    std::string fieldLabel, fieldText;
    int cellColumn = -1, cellRow = -1;  // the entry table's selected cell, while the table is edited
    int choice = -1;                    // the editor's palette entry whose values are being asked
    int elements = 0;                   // the editor's elements so far
};
extern ScreenWords screenWords;

// Called after each change of screenWords; the page sets it, nothing else does.
extern void (*onScreenWordsChanged)();
// The screens call this once they changed screenWords.
void screenWordsChanged();

// A new question on the screen (its lines joined by a blank), the field closed.
void askInWords(const std::string& question);
