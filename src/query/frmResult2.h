#pragma once
// The result screen of query B: group headings and item descriptions beside
// the dates of the work done, the legend, the number found, and the
// printout.

#include "query/qt/ResultScreen.h"

class frmResult2 final : public kbz::query::ResultScreen {
    Q_OBJECT
public:
    frmResult2(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent = nullptr);
};
