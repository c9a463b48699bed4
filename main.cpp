#include <exception>

#include "numeric/Startup.h"
#include "platform/Application.h"
#include "ui/Unit1.h"

int main() {
  // Before anything else, so that every computation runs under it.
  numeric::EstablishArithmeticContext();
  try {
    platform::Application->Initialize();
    platform::Application->MainFormOnTaskBar = true;
    platform::Application->CreateForm(Form1);
    platform::Application->Run();
    // The loop is over: the window and its controls go before the program does.
    platform::Application->DestroyForms();
    Form1 = nullptr;
  } catch (const std::exception& failure) {
    platform::TApplication::ReportStartupFailure(failure.what());
    return 1;
  }
  return 0;
}
