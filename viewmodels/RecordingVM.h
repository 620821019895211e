#pragma once

#include "viewmodels/ViewModelBase.h"

// View model of its page; the page-specific members arrive with the page.
class RecordingVM : public ViewModelBase
{
    Q_OBJECT

public:
    explicit RecordingVM(MainWindow* aMainWindow);
    ~RecordingVM() override;
};
