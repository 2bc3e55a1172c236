#include "model/DiscOptions.h"

TDiscOptions TDiscOptions::Normalised() const {
  TDiscOptions o = *this;
  const bool svcd = VideoCdType == ::VideoCdType::Svcd10;
  o.PbcEnabled = PbcEnabled && VideoCdType != ::VideoCdType::Vcd11;
  o.SvcdVcd30Mpegav = svcd && SvcdVcd30Mpegav;
  o.UpdateScanOffsets = svcd && UpdateScanOffsets;
  const bool nextVolumeAllowed =
      VolumeNumber > 1 && o.PbcEnabled && VideoCdType != ::VideoCdType::Vcd11;
  o.NextVolumeUseSequence2 = nextVolumeAllowed && NextVolumeUseSequence2;
  o.NextVolumeUseLid2 = nextVolumeAllowed && NextVolumeUseLid2;
  o.VolumeId = VolumeId.left(Vcd::MaxVolumeLabelLength);
  return o;
}

TEffectiveGaps TDiscOptions::WrittenGaps(int imagerVariant) const {
  return EffectiveGaps(Gaps, VideoCdType, imagerVariant);
}
