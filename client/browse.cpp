// Song-type and language browsing.
#include "client/main_form.h"

void TMainForm::QueryByType(const std::string&) {}
void TMainForm::QueryByLanguage(const std::string&) {}
void TMainForm::songtypeBitBtn1Click(vcl::TObject*) {}
void TMainForm::songtypeBitBtn2Click(vcl::TObject*) {}
void TMainForm::songtypeBitBtn3Click(vcl::TObject*) {}
void TMainForm::songtypeBitBtn4Click(vcl::TObject*) {}
void TMainForm::songtypeBitBtn5Click(vcl::TObject*) {}
void TMainForm::songtypeBitBtn6Click(vcl::TObject*) {}
void TMainForm::songtypeBitBtn7Click(vcl::TObject*) {}
void TMainForm::songtypeBitBtn8Click(vcl::TObject*) {}
void TMainForm::LanguageBitBtn1Click(vcl::TObject*) {}
void TMainForm::LanguageBitBtn2Click(vcl::TObject*) {}
void TMainForm::LanguageBitBtn3Click(vcl::TObject*) {}
void TMainForm::LanguageBitBtn4Click(vcl::TObject*) {}
void TMainForm::LanguageBitBtn5Click(vcl::TObject*) {}
