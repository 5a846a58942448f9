// The pump data sheet writes notes in every script the installed fonts
// cover, and says once which text it could not write.

#include "Sample_Pump.h"
#include "pumps/Pump_Data_Form.h"
#include "pumps/Pump_Pdf_Sheet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "docexport/Pdf_Ex_Engine.h"
#include "docexport/Pdf_Test_Reader.h"
#include "network/Liquid_Network_Fixture.h"
#include "network/Network_Class.h"
#include "support/qt/Scripted_Dialogs.h"

namespace tessaran {
namespace {

using pdftest::HasTool;
using pdftest::RunCommand;

TEST(PumpPdfSheetScripts, ANoteNoFontCanWriteIsToldOnceAndTheOthersAreWritten)
{
    QTemporaryDir folder;
    test::TScriptedDialogs dialogs;
    TNetwork network;
    const int tank = test::AddTank(network, "T", 2.0);
    const int outlet = test::AddSolverNode(network, "E", EndPressure, 5.0);
    const int pumpPipe = test::AddSolverPipe(network, tank, outlet, 100, 0.1, "Pumped");
    TPipe &pipe = network.GetPipe(pumpPipe);
    pipe.PumpCount = 1;
    pipe.PumpUseInCalc = true;
    const double density = network.FluidZones[1].Fluid.density_kgs_m3;
    test::MakeSamplePump(pipe.Pump, 1450, density);
    const std::string arabic = "\u0645\u0636\u062e\u0629 \u0627\u0644\u0645\u064a\u0627\u0647";
    const std::string ethiopic = "\u1230\u120b\u121d"; // no face of the suite's set has Ethiopic letters
    pipe.Pump.Notes = {arabic, ethiopic, "Greek \u0391\u03bd\u03c4\u03bb\u03af\u03b1"};
    pipe.Pump.calcPumpCurves(density);
    TPumpDataForm::PumpSheetFolder = [&] { return folder.path().toStdString() + "/"; };
    const std::string path = folder.path().toStdString() + "/Pump_Graph.pdf";

    TPumpDataForm form;
    form.EditedPump.CopyPump(pipe.Pump);
    form.EditedPump.calcPumpCurves(density);
    dialogs.Expect(TDialogKind::Warning,
                   QString::fromStdString("The PDF document was made, but not all of it could be written as "
                                          "given:\r\r" +
                                          path + "\r\rNo installed TrueType font has every character of the text \"" +
                                          ethiopic + "\"\r"));
    form.CreatePDFPumpSheet(network, pumpPipe, form.EditedPump, *form.dePDFEngine1, true, false);
    TPumpDataForm::PumpSheetFolder = nullptr;
    EXPECT_TRUE(dialogs.AllShown());
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    EXPECT_FALSE(form.dePDFEngine1->OnErrorMessage);
    if (HasTool("pdftotext")) {
        std::string text;
        ASSERT_EQ(RunCommand("pdftotext '" + path + "' -", &text), 0);
        EXPECT_NE(text.find(arabic), std::string::npos) << text;
        EXPECT_NE(text.find("Greek \u0391\u03bd\u03c4\u03bb\u03af\u03b1"), std::string::npos) << text;
    }
}

} // namespace
} // namespace tessaran
