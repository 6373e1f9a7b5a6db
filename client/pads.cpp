// Code and pinyin entry pads.
#include "client/main_form.h"

void TMainForm::PYselBitBtnClick(vcl::TObject*) {}
void TMainForm::BMselBitBtnClick(vcl::TObject*) {}
void TMainForm::numImage1Click(vcl::TObject*) {}
void TMainForm::numImage2Click(vcl::TObject*) {}
void TMainForm::numImage3Click(vcl::TObject*) {}
void TMainForm::numImage4Click(vcl::TObject*) {}
void TMainForm::numImage5Click(vcl::TObject*) {}
void TMainForm::numImage6Click(vcl::TObject*) {}
void TMainForm::numImage7Click(vcl::TObject*) {}
void TMainForm::numImage8Click(vcl::TObject*) {}
void TMainForm::numImage9Click(vcl::TObject*) {}
void TMainForm::numImage10Click(vcl::TObject*) {}
void TMainForm::delpyImageClick(vcl::TObject*) {}
void TMainForm::delnumImageClick(vcl::TObject*) {}
void TMainForm::BMnumEditChange(vcl::TObject*) {}
void TMainForm::AppendDigit(std::int32_t) {}
void TMainForm::CycleLetter(char, char, char) {}
void Delay(std::uint32_t) {}
