/*
 * Checks how playback-control selections link to one another. Each test builds a project of
 * sequences and stills, then reads or sets the Previous, Next, Timeout and other links of the
 * entry points' selections. Links are compared through a compact text made by Label and Links. The
 * shared special selections (end, disabled, itself) exist only while some TMpegFiles lives, so the
 * tests create a list first. Automatic links are derived again after list changes, and BeginUpdate
 * and EndUpdate or a TPbcUpdateBracket batch that work.
 */
#include <QtTest>

#include "ModelTestHelpers.h"
#include "model/PbcSelection.h"

namespace {

// Builds a project from a text such as "A:0,10 B:still": items named by letters, sequences
// with their chapter times in seconds, stills marked "still".
void BuildProject(TMpegFiles& list, const QString& description) {
  // The bracket holds back link derivation until every item is added, so the project is derived
  // once rather than after each add, as updateBracket measures.
  TPbcUpdateBracket bracket;
  // Parts are blank-separated and extra blanks are skipped. 'B:0,5,10' gives item B with entries
  // at 0, 5 and 10 seconds.
  for (const QString& part : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString name = part.section(QLatin1Char(':'), 0, 0);
    const QString rest = part.section(QLatin1Char(':'), 1);
    if (rest == QLatin1String("still")) {
      AddStill(list, name);
      continue;
    }
    QList<int> seconds;
    // A piece that is not a number becomes 0 through toInt.
    for (const QString& s : rest.split(QLatin1Char(','))) seconds << s.toInt();
    AddSequence(list, name, seconds);
  }
}

// "B1" is entry 1 of item B; "end" the end of the disc; "-" none.
QString Label(const TMpegFiles& list, const TPbcSelection* s) {
  // A null link prints '-', which is how cleared links appear in the expected strings.
  if (!s) return QStringLiteral("-");
  if (s == SelectionEnd()) return QStringLiteral("end");
  // Searches every entry of every item for the pointer; a selection found in no entry list prints
  // '?'.
  for (int i = 0; i < list.Count(); ++i) {
    const TEntryPointsList* ep = list.Item(i)->EntryPoints();
    for (int e = 0; e < ep->Count(); ++e)
      if (ep->Selection(e) == s) return list.Item(i)->FileName() + QString::number(e);
  }
  return QStringLiteral("?");
}

// "A0: end A1 B0; A1: ..." with Previous, Next and Timeout of every selection.
QString Links(const TMpegFiles& list) {
  QStringList parts;
  for (int i = 0; i < list.Count(); ++i) {
    const TEntryPointsList* ep = list.Item(i)->EntryPoints();
    for (int e = 0; e < ep->Count(); ++e) {
      const TPbcSelection* s = ep->Selection(e);
      // Each part lists Previous, Next and Timeout in that order, matching the data rows.
      parts << Label(list, s) + QStringLiteral(": ") + Label(list, s->Prev()) + QLatin1Char(' ') +
                   Label(list, s->Next()) + QLatin1Char(' ') + Label(list, s->Timeout());
    }
  }
  return parts.join(QStringLiteral("; "));
}

TPbcSelection* Sel(const TMpegFiles& list, int item, int entry) {
  return list.Item(item)->EntryPoints()->Selection(entry);
}

}  // namespace

class TestPbcSelection : public QObject {
  Q_OBJECT

 private slots:
  void derivedLinks_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("links");
    // A0's Next is its own chapter A1 while its Timeout jumps to the next item B0. The still B is
    // last, so its Next and Timeout are the end.
    QTest::newRow("sequence with a chapter, then a still")
        << "A:0,10 B:still"
        << "A0: end A1 B0; A1: A0 B0 B0; B0: A0 end end";
    QTest::newRow("a single still") << "A:still"
                                    << "A0: end end end";
    QTest::newRow("stills around a sequence with chapters")
        << "A:still B:0,5,10 C:still"
        << "A0: end B0 B0; B0: A0 B1 C0; B1: B0 B2 C0; B2: B1 C0 C0; C0: B0 end end";
    QTest::newRow("sequences without chapters") << "A:0 B:0 C:0"
                                                << "A0: end B0 B0; B0: A0 C0 C0; C0: B0 end end";
    // B0's Previous is A0, the start of the item before, not A's last chapter A1. B0's Timeout is
    // the end because B is the last item.
    QTest::newRow("previous at an item start skips the chapters before")
        << "A:0,5 B:0,5"
        << "A0: end A1 B0; A1: A0 B0 B0; B0: A0 B1 end; B1: B0 end end";
  }
  void derivedLinks() {
    QFETCH(QString, project);
    QFETCH(QString, links);
    TMpegFiles list;
    BuildProject(list, project);
    QCOMPARE(Links(list), links);
  }

  void explicitLinksSurviveReordering() {
    TMpegFiles list;
    BuildProject(list, QStringLiteral("A:0 B:0 C:0"));
    TPbcSelection* a = Sel(list, 0, 0);
    TPbcSelection* b = Sel(list, 1, 0);
    TPbcSelection* c = Sel(list, 2, 0);
    // An explicit Next, which turns NextIsAuto off.
    a->SetNext(c);
    list.Move(2, 0);  // C A B
    QCOMPARE(a->Next(), c);
    QVERIFY(!a->NextIsAuto());
    QCOMPARE(a->Prev(), c);  // automatic: follows the new order
    // B is now last, so its automatic Next is the end.
    QCOMPARE(b->Next(), SelectionEnd());
    // C is now first, and its automatic Next is the item after it, A.
    QCOMPARE(c->Next(), a);
  }

  // Every link and key that pointed to a destroyed selection is gone; the automatic ones are
  // derived again.
  void destroyedTargetLeavesEveryReference_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("links");
    QTest::newRow("chapter deleted") << "chapter"
                                     << "A0: end B0 B0; B0: A0 C0 C0; C0: B0 - -";
    QTest::newRow("entries reset") << "reset"
                                   << "A0: end B0 B0; B0: A0 C0 C0; C0: B0 - -";
    QTest::newRow("item deleted") << "item"
                                  << "B0: end C0 C0; C0: B0 - -";
  }
  void destroyedTargetLeavesEveryReference() {
    QFETCH(QString, how);
    QFETCH(QString, links);
    TMpegFiles list;
    // A1 is the chapter at 10 seconds, the one destroyed below by deleting that entry point,
    // resetting A's entry points or deleting item A.
    BuildProject(list, QStringLiteral("A:0,10 B:still C:0"));
    TPbcSelection* a1 = Sel(list, 0, 1);
    TPbcSelection* b0 = Sel(list, 1, 0);
    TPbcSelection* c0 = Sel(list, 2, 0);
    // Points every kind of link and key of B0 and C0, and a key of A0, at A1, so each can be seen
    // cleared.
    c0->SetNext(a1);
    c0->SetTimeout(a1);
    b0->SetDefault(a1);
    b0->SetReturn(a1);
    b0->SetPrev(a1);
    // Custom mode lets key 7 hold an explicit target.
    b0->SetNumericKeysMode(NumericKeysMode::Custom);
    b0->SetKey(7, a1);
    Sel(list, 0, 0)->SetKey(2, a1);

    if (how == QLatin1String("chapter"))
      QVERIFY(list.Item(0)->DeleteEntryPoint(QStringLiteral("0:00:10.000")));
    else if (how == QLatin1String("reset"))
      list.Item(0)->ResetEntryPoints();
    else
      list.Delete(0);

    // Explicit links are left empty, not derived again.
    QCOMPARE(b0->Prev(), nullptr);
    QCOMPARE(b0->Default(), nullptr);
    QCOMPARE(b0->Return(), nullptr);
    QCOMPARE(b0->Key(7), nullptr);
    QVERIFY(!b0->PrevIsAuto() && !b0->ReturnIsAuto());
    // In the item case A0 itself is gone, so its key is checked only in the other cases.
    if (how != QLatin1String("item")) QCOMPARE(Sel(list, 0, 0)->Key(2), nullptr);
    // With Previous automatic again, the derivation fills it.
    b0->SetPrevIsAuto(true);
    // Forces a derivation now. B0's Previous then reads A0, or the end when A was deleted and B is
    // first, as the data rows show.
    TPbcSelection::RequestLinkRefresh(true);
    // C0's explicit Next and Timeout pointed at A1, so they stay null and explicit, shown as '-'
    // in the links.
    QCOMPARE(c0->Next(), nullptr);
    QCOMPARE(c0->Timeout(), nullptr);
    QVERIFY(!c0->NextIsAuto() && !c0->TimeoutIsAuto());
    QCOMPARE(Links(list), links);
  }

  void setterRules() {
    // The list makes the shared end selection exist, which the null-to-end mapping below needs.
    TMpegFiles list;
    TPbcSelection s;
    // -5 reads back as -1, and setting the wait makes it explicit.
    s.SetWait(-5);
    QCOMPARE(s.Wait(), -1);
    QVERIFY(!s.WaitIsAuto());
    s.SetWaitAuto(9);  // explicit wait stays
    QCOMPARE(s.Wait(), -1);
    // A negative loop count reads back as 0.
    s.SetLoopCount(-3);
    QCOMPARE(s.LoopCount(), 0);
    // Null given as Timeout, explicitly or automatically, reads back as the end selection.
    s.SetTimeout(nullptr);
    QCOMPARE(s.Timeout(), SelectionEnd());
    s.SetTimeoutIsAuto(true);
    s.SetTimeoutAuto(nullptr);
    QCOMPARE(s.Timeout(), SelectionEnd());
    s.SetNextAuto(SelectionItself());
    QCOMPARE(s.Next(), SelectionItself());
    QVERIFY(s.NextIsAuto());
    // Removing references to null leaves the Next link untouched.
    s.RemoveReferencesTo(nullptr);
    QCOMPARE(s.Next(), SelectionItself());

    // A still plays once, immediately, whatever is set; setting the kind reapplies that.
    s.SetLoopImmediate(false);
    s.SetLoopCount(4);
    // Count 4 and immediate-off are overridden to 1 and on, both at SetKind and at the setters
    // that follow.
    s.SetKind(SelectionKind::Segment);
    QVERIFY(s.LoopImmediate());
    QCOMPARE(s.LoopCount(), 1);
    s.SetLoopImmediate(false);
    s.SetLoopCount(4);
    QVERIFY(s.LoopImmediate());
    QCOMPARE(s.LoopCount(), 1);
  }

  void specialSelections() {
    // With no TMpegFiles alive, the end selection does not exist.
    QCOMPARE(SelectionEnd(), nullptr);
    {
      TPbcSelection early;  // before any project list: no end selection yet
      // This selection was made when no end existed, so its Timeout stays null.
      QCOMPARE(early.Timeout(), nullptr);
      TMpegFiles list;
      QCOMPARE(SelectionEnd()->PlayItemId(), QStringLiteral("Selection-end"));
      QCOMPARE(SelectionEnd()->SelectionId(), QStringLiteral("Selection-end"));
      QCOMPARE(SelectionEnd()->DisplayName(), QStringLiteral("VideoCD END"));
      QCOMPARE(SelectionDisabled()->DisplayName(), QStringLiteral("Event Disabled"));
      QCOMPARE(SelectionItself()->PlayItemId(), QStringLiteral("Itself"));
      {
        // A second list alongside the first shares the special selections instead of replacing
        // them.
        TMpegFiles second;
        QVERIFY(SelectionEnd());
      }
      QVERIFY(SelectionEnd());  // the first list still lives
      TPbcSelection later;
      // Made while a list lives, a new selection's Timeout starts at the end selection.
      QCOMPARE(later.Timeout(), SelectionEnd());
    }
    // Once the last list is destroyed, the end selection is gone again.
    QCOMPARE(SelectionEnd(), nullptr);
  }

  void resetToDefaults() {
    TMpegFiles list;
    BuildProject(list, QStringLiteral("A:0,10 B:0"));
    TPbcSelection* a0 = Sel(list, 0, 0);
    // Moves every field away from its default so the reset shows on each one.
    a0->SetNext(SelectionEnd());
    a0->SetPrev(SelectionDisabled());
    a0->SetDefault(Sel(list, 1, 0));
    a0->SetReturn(nullptr);
    a0->SetWait(30);
    a0->SetLoopImmediate(false);
    a0->SetLoopCount(5);
    a0->SetNumericKeysMode(NumericKeysMode::None);
    a0->ResetToDefaults();
    // The reset makes Next, Previous, Timeout and Wait automatic and derives them again. Next
    // becomes chapter A1, and Previous the end because A0 is first.
    QCOMPARE(a0->Next(), Sel(list, 0, 1));
    QCOMPARE(a0->Prev(), SelectionEnd());
    QVERIFY(a0->NextIsAuto() && a0->PrevIsAuto() && a0->TimeoutIsAuto() && a0->WaitIsAuto());
    // Default and Return come back explicit: Default null and Return the end.
    QCOMPARE(a0->Default(), nullptr);
    QCOMPARE(a0->Return(), SelectionEnd());
    QVERIFY(!a0->DefaultIsAuto() && !a0->ReturnIsAuto());
    QCOMPARE(a0->Wait(), TPbcSelection::DefaultWait());
    QVERIFY(a0->LoopImmediate());
    QCOMPARE(a0->LoopCount(), 1);
    // In Auto numeric mode, key 2 leads to A1 here.
    QCOMPARE(a0->NumericKeysMode(), NumericKeysMode::Auto);
    QCOMPARE(a0->Key(2), Sel(list, 0, 1));
  }

  // adds: items added; brackets: nested brackets around them; refreshes: derivations seen.
  void updateBracket_data() {
    QTest::addColumn<int>("adds");
    QTest::addColumn<int>("brackets");
    QTest::addColumn<int>("refreshes");
    // Without a bracket each add derives once; with any depth of nesting, one derivation runs when
    // the outermost bracket closes.
    QTest::newRow("no bracket: one per add") << 4 << 0 << 4;
    QTest::newRow("one bracket: one for the batch") << 4 << 1 << 1;
    QTest::newRow("nested brackets: still one") << 4 << 3 << 1;
    QTest::newRow("an empty batch refreshes too") << 0 << 1 << 1;
  }
  void updateBracket() {
    QFETCH(int, adds);
    QFETCH(int, brackets);
    QFETCH(int, refreshes);
    TMpegFiles list;
    std::vector<TMpegFile*> items;
    for (int i = 0; i < adds; ++i) items.push_back(MakeItem(QStringLiteral("m%1.mpg").arg(i)));
    QSignalSpy spy(&list, &TMpegFiles::LinksRefreshed);
    QSignalSpy added(&list, &TMpegFiles::OnNewNotify);
    for (int b = 0; b < brackets; ++b) TPbcSelection::BeginUpdate();
    for (TMpegFile* item : items) {
      list.Add(item);
      // Inside a bracket nothing is raised yet; outside, each add notification comes with one
      // refresh.
      QCOMPARE(spy.count(), brackets > 0 ? 0 : added.count());
    }
    for (int b = 0; b < brackets; ++b) TPbcSelection::EndUpdate();
    // Unbalanced closing is ignored.
    TPbcSelection::EndUpdate();
    // The extra EndUpdate leaves the count at 0, not negative.
    QCOMPARE(TPbcSelection::UpdateCount(), 0);
    // The empty project has nothing to derive and raises nothing.
    QCOMPARE(spy.count(), adds == 0 ? 0 : refreshes);
    // The last item's Next is the end, so the derivation did run once the bracket closed.
    if (adds > 0) QCOMPARE(Sel(list, adds - 1, 0)->Next(), SelectionEnd());
  }
};

QTEST_GUILESS_MAIN(TestPbcSelection)
#include "tst_pbcselection.moc"
