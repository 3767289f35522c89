/*
 * Stores answers per question and walks through one question's list by an index, where an index
 * equal to the list's size stands for the line being typed.
 */
#include "keys/line_history.h"

namespace pixtrace {

void LineHistory::Add(const std::string& question, const std::string& answer) {
  if (answer.empty()) return;
  std::vector<std::string>& answers = answers_[question];
  if (answers.empty() || answers.back() != answer) answers.push_back(answer);
}

const std::vector<std::string>& LineHistory::Answers(const std::string& question) const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::vector<std::string> kNone;
  auto it = answers_.find(question);
  return it == answers_.end() ? kNone : it->second;
}

// With answers {a, b} the index starts at 2: Back saves the draft and gives b, then a, then
// nullopt; Forward from b returns the draft.
std::optional<std::string> HistoryWalk::Back(const std::string& current) {
  if (index_ == 0) return std::nullopt;
  if (index_ == answers_.size()) draft_ = current;
  return answers_[--index_];
}

std::optional<std::string> HistoryWalk::Forward() {
  if (index_ >= answers_.size()) return std::nullopt;
  ++index_;
  return index_ == answers_.size() ? draft_ : answers_[index_];
}

}  // namespace pixtrace
