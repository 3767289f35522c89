#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pixtrace {

// The earlier answers of each question in this run, oldest first. An empty
// answer, or one equal to the question's previous answer, is not stored
// again.
class LineHistory {
 public:
  void Add(const std::string& question, const std::string& answer);
  const std::vector<std::string>& Answers(const std::string& question) const;

 private:
  std::map<std::string, std::vector<std::string>> answers_;
};

// Up and Down through one question's answers while a line is typed; the
// line being typed is kept as the newest entry.
class HistoryWalk {
 public:
  explicit HistoryWalk(const std::vector<std::string>& answers)
      : answers_(answers), index_(answers.size()) {}
  // The answer before the one shown (`current` is kept when leaving the
  // typed line); nullopt at the oldest.
  std::optional<std::string> Back(const std::string& current);
  // The one after it; nullopt at the typed line.
  std::optional<std::string> Forward();

 private:
  const std::vector<std::string>& answers_;
  std::size_t index_;
  std::string draft_;
};

}  // namespace pixtrace
