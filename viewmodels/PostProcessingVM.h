#pragma once

#include "viewmodels/ViewModelBase.h"

// View model of its page; the page-specific members arrive with the page.
class PostProcessingVM : public ViewModelBase
{
    Q_OBJECT

public:
    explicit PostProcessingVM(MainWindow* aMainWindow);
    ~PostProcessingVM() override;
};
