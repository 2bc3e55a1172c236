#pragma once

#include <QtGlobal>
#include <vector>

// An ordered list of integers; the access-point times of an MPEG item, in milliseconds.
class TIntegerList {
 public:
  // Where a value sits in the sorted list: Exact is its index or -1; Below is the index of the
  // last value below it (0 when none); Above the index of the first value above it (the last
  // index when none).
  struct TSearch {
    int Exact = -1;
    int Below = 0;
    int Above = 0;
  };

  int Count() const { return static_cast<int>(m_values.size()); }
  bool IsEmpty() const { return m_values.empty(); }
  int At(int i) const { return m_values[static_cast<size_t>(i)]; }
  int operator[](int i) const { return At(i); }
  int First() const { return m_values.front(); }
  int Last() const { return m_values.back(); }
  const std::vector<int>& Values() const { return m_values; }

  void Add(int value);
  // Adds the value unless it is already present; returns whether it was added.
  bool AddUnique(int value);
  bool Contains(int value) const;
  void Sort();
  void Clear();

  // Binary search; the list must be sorted.
  TSearch Search(int value) const;

 private:
  std::vector<int> m_values;
  bool m_sorted = true;
};
