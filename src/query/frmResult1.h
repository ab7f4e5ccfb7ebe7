#pragma once
// The result screen of query A: group headings and item descriptions beside
// their status texts, the legend of the status codes, the number found, and
// the printout.

#include "query/qt/ResultScreen.h"

class frmResult1 final : public kbz::query::ResultScreen {
    Q_OBJECT
public:
    // The legend follows QueryFlags 5 as the search has stored it.
    frmResult1(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);
};
