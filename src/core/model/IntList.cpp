/*
 * Keeps integers in insertion order and tracks whether they are still ascending. Contains can then
 * choose binary or linear search, and Sort only does work after an out-of-order Add.
 */
#include "model/IntList.h"

#include <algorithm>

void TIntegerList::Add(int value) {
  // An equal value keeps the flag set, since repeats do not break ascending order.
  if (!m_values.empty() && value < m_values.back()) m_sorted = false;
  m_values.push_back(value);
}

bool TIntegerList::AddUnique(int value) {
  // Analyses list their access points in ascending order: appending stays cheap.
  if (m_sorted && (m_values.empty() || value > m_values.back())) {
    m_values.push_back(value);
    return true;
  }
  if (Contains(value)) return false;
  Add(value);
  return true;
}

bool TIntegerList::Contains(int value) const {
  if (m_sorted) return std::binary_search(m_values.begin(), m_values.end(), value);
  return std::find(m_values.begin(), m_values.end(), value) != m_values.end();
}

void TIntegerList::Sort() {
  if (!m_sorted) std::sort(m_values.begin(), m_values.end());
  m_sorted = true;
}

void TIntegerList::Clear() {
  m_values.clear();
  m_sorted = true;
}

TIntegerList::TSearch TIntegerList::Search(int value) const {
  TSearch result;
  if (m_values.empty()) return result;
  // lower_bound is used even when the flag is cleared. With {100, 200, 300}, 250 gives Exact -1,
  // Below 1, Above 2, and 400 gives Below 2, Above 2 (clamped).
  const auto lower = std::lower_bound(m_values.begin(), m_values.end(), value);
  const int lowerIndex = static_cast<int>(lower - m_values.begin());
  const bool exact = lower != m_values.end() && *lower == value;
  result.Exact = exact ? lowerIndex : -1;
  result.Below = lowerIndex > 0 ? lowerIndex - 1 : 0;
  const int aboveIndex = exact ? lowerIndex + 1 : lowerIndex;
  result.Above = aboveIndex < Count() ? aboveIndex : Count() - 1;
  return result;
}
