#pragma once

#include <Eigen/Core>

#include <vector>

// Groups short stretches of speech by speaker: k-means on the stretches' mean cepstra splits them
// into more clusters than there are speakers, then clusters are merged while the Bayesian
// information criterion prefers one Gaussian to two, with the stretches reassigned to the
// closest cluster after each round.
class SpeakerClustering {
public:
    struct Config {
        int initialClusters = 16;
        double penalty = 3.0; // weight of the BIC model-size term
        // The criterion weighs two clusters as if they held at most this many frames together:
        // its likelihood term grows with the frames and its penalty only with their logarithm,
        // so without a cap a long recording would never merge one speaker's clusters.
        double frameCap = 3000;
        double minSpeakerFrames = 200; // a cluster with less speech (10 ms frames) joins another
        int rounds = 3;
    };

    struct Stretch {
        int begin; // first frame
        int end;   // one past the last frame
    };

    // One label per stretch, 0 … speakers − 1 in order of first appearance.
    static std::vector<int> cluster(const Eigen::MatrixXf &features, const std::vector<Stretch> &stretches,
                                    const Config &config);
};
