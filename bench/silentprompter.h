#pragma once

#include "core/prompter.h"

// Benchmarks must never wait for an answer: every question gets "Yes" (button 2, box ticked).
class SilentPrompter final : public Prompter {
public:
    void showError(const QString &) override {}
    void showInfo(const QString &) override {}
    bool askYesNo(const QString &) override { return true; }
    quint32 messageDlgPL(const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &) override {
        return messageDlgPLResult(2, true);
    }
};
