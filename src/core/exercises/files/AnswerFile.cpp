/*
 * Moves a learner's answer sheet to and from the answer-file XML. ReadAnswerSheet gathers the
 * name, number, paper and sheet hashes and each answer from the bank. WriteAnswerFile serialises
 * that document under a Korvana root with one info element whose children are the answers.
 * ParseAnswerFile reads the same shape back after checking the Feature mark. Objective answers
 * travel as their stored key number in decimal, written answers as their text.
 */
#include "exercises/files/AnswerFile.h"

#include "base/CodePage.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/files/FileNames.h"
#include "exercises/files/PaperXml.h"
#include "learners/User.h"

namespace zidezo::exercises {
namespace {

// Type codes written into each answer element; ParseAnswerFile treats only the written code as not
// objective.
constexpr const char* kObjectiveType = "1";
constexpr const char* kWrittenType = "3";

// XML 1.0 allows tab, line feed and carriage return among the control characters, no other.
std::string XmlSafe(std::string_view text) {
  // Other bytes below 0x20 are dropped, so "a\x01b" becomes "ab". Text that is then not valid
  // UTF-8 is passed through DecodeTextFile before it reaches the XML.
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    safe += c;
  }
  return IsValidUtf8(safe) ? safe : DecodeTextFile(safe);
}

}  // namespace

std::optional<TAnswerDocument> ReadAnswerSheet(TAdoChannel& bank, int learner, const TUserFields& fields, int sheet_id,
                                               std::string& error) {
  TAnswerDocument document;
  // The name and number are trimmed, and both must be non-blank before any query runs.
  document.studentName = Trim(fields.real_name);
  document.studentNumber = Trim(fields.learner_number);
  if (document.studentName.empty() || document.studentNumber.empty()) {
    error = kMissingNameMessage;
    return std::nullopt;
  }
  // Because the query also requires the learner's UserID, another learner's sheet id finds nothing
  // and fails like an unknown one.
  auto sheet = bank.Query(
      "select AnswerSuite.HashCode as SheetHash, Suite.Title, Suite.HashCode from AnswerSuite, Suite "
      "where AnswerSuite.ID = ? and AnswerSuite.UserID = ? and " + std::string(kSheetPaperJoin),
      {Int(sheet_id), Int(learner)});
  // A failed query and an empty result both report the same missing-sheet message.
  if (!sheet || sheet->IsEmpty()) {
    error = "没有这份答卷：" + std::to_string(sheet_id);
    return std::nullopt;
  }
  document.sheetHash = sheet->AsText("SheetHash");
  document.paperTitle = sheet->AsText("Title");
  document.paperHash = sheet->AsText("HashCode");
  // Answers come in QuestionID order, which is the order the file carries them in.
  auto rows = bank.Query(
      "select QuestionGUID, QuestionType, SubType, AnswerKey, AnswerContent from Question, Answer "
      "where Answer.QuestionID = Question.QuestionID and SuiteID = ? and UserID = ? order by Question.QuestionID",
      {Int(sheet_id), Int(learner)});
  if (!rows) {
    error = "无法读取答卷的答案：" + bank.LastError();
    return std::nullopt;
  }
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TFileAnswer answer;
    answer.questionGuid = rows->AsText("QuestionGUID");
    answer.objective = IsObjective(rows->AsInt("QuestionType"), rows->AsInt("SubType"));
    // An objective answer is its AnswerKey as a decimal number, e.g. a stored 5; a written answer
    // is its AnswerContent.
    answer.text = answer.objective ? std::to_string(rows->AsInt("AnswerKey")) : rows->AsText("AnswerContent");
    document.answers.push_back(std::move(answer));
  }
  return document;
}

std::string WriteAnswerFile(const TAnswerDocument& document) {
  pugi::xml_document xml;
  pugi::xml_node root = xml.append_child("Korvana");
  root.append_attribute("Feature") = kAnswerFileMark;
  root.append_attribute("Version") = "1";
  pugi::xml_node info = root.append_child("StudentAnswerInfo");
  // pugixml copies the attribute value, so the temporary from XmlSafe only needs to live until the
  // end of the statement.
  info.append_attribute("StudentNumber") = XmlSafe(document.studentNumber).c_str();
  info.append_attribute("StudentName") = XmlSafe(document.studentName).c_str();
  info.append_attribute("QuestionSuiteName") = XmlSafe(document.paperTitle).c_str();
  info.append_attribute("QuestionSuiteHashCode") = XmlSafe(document.paperHash).c_str();
  info.append_attribute("AnswerSuiteHashCode") = XmlSafe(document.sheetHash).c_str();
  for (const TFileAnswer& answer : document.answers) {
    // Each answer is a child element of the info element, with the same name; ParseAnswerFile
    // relies on this nesting, not on the name.
    pugi::xml_node item = info.append_child("StudentAnswerInfo");
    item.append_attribute("QuestionGUID") = XmlSafe(answer.questionGuid).c_str();
    item.append_attribute("QuestionType") = answer.objective ? kObjectiveType : kWrittenType;
    item.text().set(XmlSafe(answer.text).c_str());
  }
  // GB2312 is what the file declares, so its bytes are GB2312 (a part of code page 936) and
  // everything beyond it travels as a character reference.
  return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n" + Utf8ToCodePageWithReferences("GB2312", RawXml(xml));
}

std::optional<TAnswerDocument> ParseAnswerFile(std::string_view bytes, std::string& error) {
  pugi::xml_document xml;
  // LoadPaperXml fills error when the bytes are not readable XML.
  if (!LoadPaperXml(bytes, xml, error)) return std::nullopt;
  const pugi::xml_node root = xml.document_element();
  // The Feature mark is trimmed and compared without regard to case.
  if (!EqualsNoCase(Trim(AttributeNoCase(root, "Feature").value()), kAnswerFileMark)) {
    error = "不是答题信息文件（没有答题信息的标记）";
    return std::nullopt;
  }
  // The first element child of the root is taken as the info element, whatever its name.
  const pugi::xml_node info = ElementChild(root, 0);
  TAnswerDocument document;
  document.studentNumber = AttributeNoCase(info, "StudentNumber").value();
  document.studentName = AttributeNoCase(info, "StudentName").value();
  document.paperTitle = AttributeNoCase(info, "QuestionSuiteName").value();
  document.paperHash = AttributeNoCase(info, "QuestionSuiteHashCode").value();
  document.sheetHash = AttributeNoCase(info, "AnswerSuiteHashCode").value();
  // Every element child of the info element is read as an answer; text and other non-element nodes
  // are skipped.
  for (pugi::xml_node item = ElementChild(info, 0); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    TFileAnswer answer;
    answer.questionGuid = AttributeNoCase(item, "QuestionGUID").value();
    // Only the written code counts as written, so a missing or unknown QuestionType is read as
    // objective.
    answer.objective = Trim(AttributeNoCase(item, "QuestionType").value()) != kWrittenType;
    // Parsed values are kept as they stand, untrimmed, unlike the trimmed name and number of
    // ReadAnswerSheet.
    answer.text = item.text().get();
    document.answers.push_back(std::move(answer));
  }
  return document;
}

std::string AnswerFileBaseName(const std::string& paper_title, const std::string& real_name) {
  return CleanFileName(paper_title + "答题信息(" + real_name + ")");
}

}  // namespace zidezo::exercises
