// The pictures of a batch, each drawn by a fresh program, so that no picture
// depends on the one before and the batch is the same however it is sharded.
#include "batch.h"

#include <vector>

#include "console.h"
#include "one_picture.h"
#include "run_failures.h"

namespace tessaro {

int RunBatch(const Options& options, const StandardStreams& streams) {
    Console console(options.quiet, options.progress);
    RowAheadTracer tracer = TracerFor(options, console);
    SayThreads(tracer, console);
    RefuseWhatDoesNotFit(options);
    const DataRange range = *options.dataRange;
    // With no shard given, a default Shard is used for the whole range.
    const Shard shard = options.shard.value_or(Shard{});
    const std::int64_t pictures = ShardSize(range, shard);
    std::vector<std::int64_t> failed;
    // Picture k of the shard is mapped to its data number by ShardNumber, so the loop only ever
    // sees the numbers this shard owns.
    for (std::int64_t k = 0; k < pictures; ++k) {
        const std::int64_t number = ShardNumber(range, shard, k);
        // Each picture gets its own copy of the options, with the range removed and one data
        // number set, so MakePicture draws it exactly as --data would.
        Options one = options;
        one.dataRange.reset();
        one.recipe.dataNumber = std::to_string(number);
        one.dataGiven = true;
        console.BeginPicture(k, pictures);
        try {
            MakePicture(one, tracer, console, streams);
        } catch (const UsageFailure&) {
            console.EndProgress();
            throw;
        } catch (const std::exception& e) {
            console.Error("data number " + std::to_string(number) + ": " + e.what());
            failed.push_back(number);
        }
    }
    console.EndProgress();
    if (failed.empty()) {
        console.Say("wrote " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures"));
        return 0;
    }
    std::string numbers;
    // Builds a comma-separated list, for example "3, 17", for the final error message.
    for (std::int64_t number : failed) numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
    console.Error(std::to_string(failed.size()) + " of " + std::to_string(pictures) +
                  " pictures failed, data numbers " + numbers);
    return 1;
}

}  // namespace tessaro
