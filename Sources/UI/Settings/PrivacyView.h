#pragma once

#include "UI/Settings/InfoSheet.h"

class CopyableLabel;

// The privacy policy "隐私政策" (520 × 440): one long text that can be selected and copied.
class PrivacyView : public InfoSheet {
    Q_OBJECT

public:
    // `text` is the policy (PrivacyText::text).
    PrivacyView(const QString &text, QWidget *parent);

    CopyableLabel *textLabel() const { return m_text; }

private:
    CopyableLabel *m_text;
};
