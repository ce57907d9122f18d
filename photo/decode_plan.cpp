/*
 * Turns what is known once a frame is open into a DecodePlan. The box is swapped into frame
 * coordinates when orientation and display turns transpose the photo, lowered to the memory budget
 * for full requests, and the frame is fitted into it. Sources are then listed in the order they
 * will be tried.
 */
#include "photo/decode_plan.h"

DecodePlan PlanDecode(const DecodeRequest& request) {
    const Size32 frame = request.frame;
    const DecodeMode mode = request.mode;
    const bool quick = mode == DecodeMode::Preview || mode == DecodeMode::Thumbnail;
    DecodePlan plan;

    const bool transposed = IsTransposed(request.orientation, request.displayTurns);
    plan.shown = transposed ? Size32{frame.height, frame.width} : frame;
    // The box arrives in display orientation; for a transposed photo its sides swap so FitWithin
    // compares it with the stored frame.
    plan.box = transposed ? Size32{request.boxHeight, request.boxWidth} : Size32{request.boxWidth, request.boxHeight};
    if (request.fullRequest)
        plan.box = CapBoxForMemory(frame.width, frame.height, plan.box.width, plan.box.height, request.availableBytes);
    plan.target = FitWithin(frame.width, frame.height, plan.box.width, plan.box.height);
    plan.readFileData = mode != DecodeMode::Thumbnail;

    if (mode == DecodeMode::Thumbnail) plan.sources.push_back(DecodeSource::Thumbnail);
    // Camera-raw files carry previews worth taking before decoding millions of
    // pixels; a sharp or exact decode wants the frame's own pixels.
    if (FrameIsLarge(frame.width, frame.height) && mode != DecodeMode::Sharp && mode != DecodeMode::Exact) {
        plan.sources.push_back(DecodeSource::Preview);
        plan.previewThreshold = PreviewThreshold(frame.width, plan.target.width, request.fullRequest);
        plan.provisionalPreview = mode == DecodeMode::Preview && !request.fullRequest;
    }
    // A target as wide as the frame means no reduction is needed, so no reduced source is listed.
    if (!request.fullRequest && plan.target.width < frame.width) {
        plan.sources.push_back(DecodeSource::Reduced);
        if (quick) {
            plan.sources.push_back(DecodeSource::ReducedProvisional);
            // Example: a 1600x1067 target gives 1280x853, since 1067 * 0.8 = 853.6 is truncated.
            plan.provisionalTarget = {uint32_t(plan.target.width * 0.8), uint32_t(plan.target.height * 0.8)};
        }
    }
    plan.lockUnreducedFrame = mode != DecodeMode::Thumbnail && uint64_t(frame.width) * frame.height > kHugeDecodePixels;

    plan.exactColor = mode == DecodeMode::Exact;
    plan.orientation = request.orientation;
    plan.displayTurns = request.displayTurns;
    return plan;
}
