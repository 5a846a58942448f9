/*
 * Opens the program's item dialogs through Qt forms. Each open method makes its form on the first
 * call, keeps the pointer in a member, and reuses that same form on later calls, so a form keeps
 * its state between openings. Forms that read tables get the program and user data folders once,
 * when they are made. The pump data form is opened through a static call and has no member. The
 * pipe data form receives a small adapter, owned here, through which its grid opens that same
 * static pump editor.
 */
#include "app/Qt_Item_Dialogs.h"

#include "app/Program_Folder.h"
#include "dialogs/Component_Pressure_Form.h"
#include "dialogs/Demands_Form.h"
#include "dialogs/Fitting_Manager_Form.h"
#include "dialogs/Flow_Control_Form.h"
#include "dialogs/Form_Image_Edit.h"
#include "dialogs/Fluid_Manager_Form.h"
#include "dialogs/Free_Texts_Form.h"
#include "dialogs/Pipe_Diameter_Data_Form.h"
#include "pumps/Pump_Data_Form.h"

namespace tessaran {

// Only stores the main window services and the parent; no form is made until its open method is
// first called.
TQtItemDialogs::TQtItemDialogs(TMainWindowServices &MainWindow, QWidget *Parent)
    : mainWindow_(MainWindow), parent_(Parent)
{
}

// The forms are children of the main window, which deletes them.
TQtItemDialogs::~TQtItemDialogs() = default;

void TQtItemDialogs::DemandsOpenForm(TNode &TheNode, int TheNodeId, const TConfigOptions &TheConfigOptions,
                                     const TFluid &TheFluid, bool ResultsMode, bool FocusDemandInFlow)
{
    if (!demands_)
        demands_ = new TDemandsForm(parent_);
    // FocusDemandInFlow is static on the form class, so it is set before every opening; otherwise
    // the value from the previous call would carry over.
    TDemandsForm::FocusDemandInFlow = FocusDemandInFlow;
    demands_->OpenForm(TheNode, TheNodeId, TheConfigOptions, TheFluid, ResultsMode);
}

void TQtItemDialogs::FlowControlOpenForm(TNetwork &TheNetwork, int ThePipeId, const TConfigOptions &TheConfigOptions,
                                         bool ResultsMode)
{
    if (!flowControl_)
        flowControl_ = new TFlowControlForm(parent_);
    flowControl_->OpenForm(TheNetwork, ThePipeId, TheConfigOptions, ResultsMode);
}

void TQtItemDialogs::ImageEditOpenForm(int ImageId, TNetwork &TheNetwork, TNetworkStates &TheNetworkStates)
{
    if (!imageEdit_)
        imageEdit_ = new TFormImageEdit(mainWindow_, parent_);
    imageEdit_->OpenForm(ImageId, TheNetwork, TheNetworkStates);
}

void TQtItemDialogs::FreeTextsOpenForm(TFreeText &TheFreeText, int FreeTextId, TNetwork &TheNetwork)
{
    if (!freeTexts_)
        freeTexts_ = new TFreeTextsForm(parent_);
    freeTexts_->OpenForm(TheFreeText, FreeTextId, TheNetwork);
}

void TQtItemDialogs::ComponentPressureOpenForm(TComponentPressure &TheComponentPressure, TPipe &ThePipe, int ThePipeId,
                                               TNetwork &TheNetwork, bool ResultsMode)
{
    if (!componentPressure_)
        componentPressure_ = new TComponentPressureForm(parent_);
    componentPressure_->OpenForm(TheComponentPressure, ThePipe, ThePipeId, TheNetwork, ResultsMode);
}

void TQtItemDialogs::OpenFittingManager(TFittingSet &ThePipeFittingSet, int ThePipeId, const std::string &ThePipeName,
                                        int TheNominalMetricSize, bool ResultsMode, TFittingPosition FittingPosition)
{
    if (!fittingManager_) {
        fittingManager_ = new TFittingManagerForm(parent_);
        // Assigned only when the form is made; later calls reuse the folders already set.
        fittingManager_->ProgramFolder = ProgramFolder();
        fittingManager_->UserFolder = UserDataFolder();
    }
    fittingManager_->OpenFittingManager(ThePipeFittingSet, ThePipeId, ThePipeName, TheNominalMetricSize, ResultsMode,
                                        FittingPosition);
}

bool TQtItemDialogs::OpenFluidDataManager(TFluid &TheFluid, bool Metric, bool ResultsMode)
{
    if (!fluidManager_) {
        fluidManager_ = new TFluidDataManagerForm(parent_);
        fluidManager_->ProgramFolder = ProgramFolder();
        fluidManager_->UserFolder = UserDataFolder();
    }
    // Starts false, so the result is false unless the fluid manager sets it during
    // OpenFluidDataManager.
    bool FluidSaved = false;
    fluidManager_->OpenFluidDataManager(TheFluid, FluidSaved, Metric, ResultsMode);
    return FluidSaved;
}

namespace {

// The edit grid's "View/Edit" opens the one pump editor of the program.
class TPumpEditorForGrid : public TEditGridPumpEditor {
public:
    // The grid's interface returns nothing, so the bool the static form returns is dropped here
    // and only DeletePump reports back.
    void OpenForm(TPumpDatabase &ThePumpDatabase, TPump &ThePump, int ThePipeId, TNetwork &TheNetwork,
                  bool &DeletePump, bool ResultsMode) override
    {
        TPumpDataForm::OpenForm(ThePumpDatabase, ThePump, ThePipeId, TheNetwork, DeletePump, ResultsMode);
    }
};

} // namespace

void TQtItemDialogs::PipeDataOpenForm(TNetwork &TheNetwork)
{
    if (!pipeData_) {
        pipeData_ = new TPipeDataForm(mainWindow_, parent_);
        // The adapter is owned by gridPumpEditor_ and the form keeps only the raw pointer, so the
        // adapter lives as long as this object. It is made in the same branch as the form, so the
        // editor is set before the form's first OpenForm.
        gridPumpEditor_ = std::make_unique<TPumpEditorForGrid>();
        pipeData_->SetPumpEditor(gridPumpEditor_.get());
    }
    pipeData_->OpenForm(TheNetwork);
}

void TQtItemDialogs::OpenPipeDiameterManager(TPipeNominalSizeSet &ThePipeNominalSizeSet, TPipe &ThePipe, int ThePipeId,
                                             bool Metric, bool DisplayChangeMaterial)
{
    if (!pipeDiameter_)
        pipeDiameter_ = new TPipeDiameterDataForm(ProgramFolder() + "PipeTables", &mainWindow_, parent_,
                                                  UserDataFolder() + "PipeTables");
    pipeDiameter_->OpenPipeDiameterManager(ThePipeNominalSizeSet, ThePipe, ThePipeId, Metric, DisplayChangeMaterial);
}

bool TQtItemDialogs::PumpDataOpenForm(TPumpDatabase &ThePumpDatabase, TPump &ThePump, int ThePipeId,
                                      TNetwork &TheNetwork, bool &DeletePump, bool ResultsMode)
{
    // No member is kept: the static OpenForm runs on each call and its result is returned as
    // given.
    return TPumpDataForm::OpenForm(ThePumpDatabase, ThePump, ThePipeId, TheNetwork, DeletePump, ResultsMode);
}

} // namespace tessaran
