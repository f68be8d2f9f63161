/*
 * Holds the shared screen words and passes each change on to the page's hook, if one is set.
 */
#include "ui/ScreenWords.h"

ScreenWords screenWords;
void (*onScreenWordsChanged)() = nullptr;

void screenWordsChanged() {
    if (onScreenWordsChanged) onScreenWordsChanged();
}

void askInWords(const std::string& question) {
    screenWords.question = question;
    screenWordsChanged();
}
