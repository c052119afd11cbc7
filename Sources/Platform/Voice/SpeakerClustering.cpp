/*
 * Assigns a speaker label to each stretch of cepstral frames. cluster reduces every stretch to the
 * sufficient statistics of a full-covariance Gaussian, standardises the stretch means and seeds
 * labels with k-means. It then alternates greedy ΔBIC merging with maximum-likelihood reassignment
 * for up to config.rounds rounds, and merges once more at the end. The per-stretch statistics are
 * computed once and re-pooled from the labels at each step. Labels come back as 0 … m − 1 in order
 * of first appearance, one per input stretch.
 */
#include "Platform/Voice/SpeakerClustering.h"

#include <Eigen/Cholesky>
#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace {

// Sufficient statistics of a full-covariance Gaussian over frames.
struct Gaussian {
    // Frame count, sum of frames and sum of outer products xxᵀ. Adding two such sets pools their
    // frames exactly.
    double count = 0.0;
    Eigen::VectorXd sum;
    Eigen::MatrixXd outer;

    explicit Gaussian(int dims) : sum(Eigen::VectorXd::Zero(dims)), outer(Eigen::MatrixXd::Zero(dims, dims)) {}

    void add(const Gaussian &other)
    {
        count += other.count;
        sum += other.sum;
        outer += other.outer;
    }

    Eigen::VectorXd mean() const { return sum / count; }
    // E[xxᵀ] − μμᵀ from the sums. A zero count divides by zero, so every pooled cluster must hold
    // at least one frame.
    Eigen::MatrixXd covariance() const
    {
        const Eigen::VectorXd mu = mean();
        Eigen::MatrixXd sigma = outer / count - mu * mu.transpose();
        sigma.diagonal().array() += 1e-4; // keeps short clusters invertible
        return sigma;
    }
    double logDet() const
    {
        const Eigen::LLT<Eigen::MatrixXd> llt(covariance());
        // For Σ = LLᵀ, log det Σ is twice the sum of the logs of L's diagonal.
        return 2.0 * llt.matrixL().toDenseMatrix().diagonal().array().log().sum();
    }
};

Gaussian statistics(const Eigen::MatrixXf &features, const SpeakerClustering::Stretch &stretch)
{
    const int dims = static_cast<int>(features.rows());
    Gaussian g(dims);
    // Columns begin to end − 1 of the features, in double precision.
    const Eigen::MatrixXd block = features.middleCols(stretch.begin, stretch.end - stretch.begin).cast<double>();
    g.count = static_cast<double>(block.cols());
    g.sum = block.rowwise().sum();
    g.outer = block * block.transpose();
    return g;
}

// How much better one Gaussian explains two clusters' frames than two do, minus the saving in
// parameters: negative means merge.
double deltaBic(const Gaussian &a, const Gaussian &b, const SpeakerClustering::Config &config)
{
    Gaussian merged = a;
    merged.add(b);
    const double d = static_cast<double>(a.sum.size());
    // Free parameters of one Gaussian: d means plus d(d + 1)/2 covariances, which is 209 for 19
    // cepstra.
    const double parameters = d + d * (d + 1.0) / 2.0;
    // Caps the effective frame count at frameCap, scaling both the likelihood term and the count
    // in the penalty. A merged cluster of 1000 frames with frameCap 500 counts as 500.
    const double scale = std::min(1.0, config.frameCap / merged.count);
    return 0.5 * scale * (merged.count * merged.logDet() - a.count * a.logDet() - b.count * b.logDet())
           - config.penalty * 0.5 * parameters * std::log(merged.count * scale);
}

// k-means++ seeding from point 0. Each further centre is drawn with probability proportional to
// its squared distance from the nearest chosen centre, so points at distance 0 are never drawn.
// Then up to 25 assign-and-update passes run; a cluster left empty keeps its old mean. k must not
// exceed the number of points.
std::vector<int> kMeans(const Eigen::MatrixXd &points, int k)
{
    const int n = static_cast<int>(points.cols());
    std::mt19937 random(7); // fixed: the same recording gives the same speakers
    std::vector<int> centres{0};
    Eigen::VectorXd nearest = (points.colwise() - points.col(0)).colwise().squaredNorm().transpose();
    while (static_cast<int>(centres.size()) < k) {
        std::discrete_distribution<int> pick(nearest.data(), nearest.data() + n);
        // When all points coincide, every weight is 0, and the next index in turn is used instead.
        const int next = nearest.sum() > 0.0 ? pick(random) : static_cast<int>(centres.size());
        centres.push_back(next);
        nearest = nearest.cwiseMin((points.colwise() - points.col(next)).colwise().squaredNorm().transpose());
    }
    Eigen::MatrixXd means(points.rows(), k);
    for (int c = 0; c < k; ++c)
        means.col(c) = points.col(centres[c]);

    std::vector<int> labels(n, 0);
    for (int iteration = 0; iteration < 25; ++iteration) {
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            Eigen::Index best = 0;
            (means.colwise() - points.col(i)).colwise().squaredNorm().minCoeff(&best);
            if (labels[i] != static_cast<int>(best)) {
                labels[i] = static_cast<int>(best);
                changed = true;
            }
        }
        Eigen::MatrixXd sums = Eigen::MatrixXd::Zero(points.rows(), k);
        Eigen::VectorXd counts = Eigen::VectorXd::Zero(k);
        for (int i = 0; i < n; ++i) {
            sums.col(labels[i]) += points.col(i);
            counts(labels[i]) += 1.0;
        }
        for (int c = 0; c < k; ++c) {
            if (counts(c) > 0.0)
                means.col(c) = sums.col(c) / counts(c);
        }
        // Labels start at 0, so a first pass that moves nothing is not taken as convergence.
        if (!changed && iteration > 0)
            break;
    }
    return labels;
}

// Renumbers labels 0 … m − 1, dropping unused ones.
std::vector<int> compact(const std::vector<int> &labels)
{
    // Numbers labels in order of first appearance: {5, 2, 5, 7} becomes {0, 1, 0, 2}.
    std::map<int, int> renumbered;
    std::vector<int> result(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto [it, inserted] = renumbered.emplace(labels[i], static_cast<int>(renumbered.size()));
        result[i] = it->second;
    }
    return result;
}

std::vector<Gaussian> clusterStatistics(const std::vector<Gaussian> &stretchStats, const std::vector<int> &labels,
                                        int dims)
{
    // Labels must run 0 … max with none skipped, or an unused number would yield a Gaussian with
    // zero count; compact ensures this.
    const int clusters = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
    std::vector<Gaussian> result(clusters, Gaussian(dims));
    for (size_t i = 0; i < labels.size(); ++i)
        result[labels[i]].add(stretchStats[i]);
    return result;
}

void mergeWhileBicAgrees(std::vector<int> &labels, const std::vector<Gaussian> &stretchStats, int dims,
                         const SpeakerClustering::Config &config)
{
    // Each pass merges the pair with the lowest ΔBIC. It stops once that value is not negative or
    // fewer than two clusters are left. owner maps each starting cluster to the one that now holds
    // its frames.
    std::vector<Gaussian> clusters = clusterStatistics(stretchStats, labels, dims);
    std::vector<bool> alive(clusters.size(), true);
    std::vector<int> owner(clusters.size());
    for (size_t c = 0; c < owner.size(); ++c)
        owner[c] = static_cast<int>(c);
    for (;;) {
        double best = std::numeric_limits<double>::infinity();
        int bestA = -1;
        int bestB = -1;
        // A cluster too small to be a speaker of its own joins its closest neighbour regardless.
        int smallest = -1;
        for (size_t a = 0; a < clusters.size(); ++a) {
            if (alive[a] && clusters[a].count < config.minSpeakerFrames
                && (smallest < 0 || clusters[a].count < clusters[smallest].count))
                smallest = static_cast<int>(a);
        }
        for (size_t a = 0; a < clusters.size(); ++a) {
            if (!alive[a])
                continue;
            for (size_t b = a + 1; b < clusters.size(); ++b) {
                if (!alive[b])
                    continue;
                // While a cluster below minSpeakerFrames exists, only the smallest one's pairs are
                // considered. The best of them is merged even when its ΔBIC is not negative.
                if (smallest >= 0 && static_cast<int>(a) != smallest && static_cast<int>(b) != smallest)
                    continue;
                const double delta = deltaBic(clusters[a], clusters[b], config);
                if (delta < best) {
                    best = delta;
                    bestA = static_cast<int>(a);
                    bestB = static_cast<int>(b);
                }
            }
        }
        if (bestA < 0 || (smallest < 0 && best >= 0.0))
            break;
        clusters[bestA].add(clusters[bestB]);
        alive[bestB] = false;
        // Clusters already folded into bestB are redirected too, so owner always points at a live
        // cluster.
        for (int &o : owner) {
            if (o == bestB)
                o = bestA;
        }
    }
    for (int &label : labels)
        label = owner[label];
    labels = compact(labels);
}

// Moves every stretch to the cluster under whose Gaussian its frames are likeliest.
bool reassign(std::vector<int> &labels, const Eigen::MatrixXf &features,
              const std::vector<SpeakerClustering::Stretch> &stretches, const std::vector<Gaussian> &stretchStats,
              int dims)
{
    const std::vector<Gaussian> clusters = clusterStatistics(stretchStats, labels, dims);
    struct Model {
        Eigen::VectorXd mean;
        Eigen::MatrixXd precision;
        double logDet;
    };
    std::vector<Model> models;
    for (const Gaussian &g : clusters) {
        const Eigen::MatrixXd sigma = g.covariance();
        const Eigen::LLT<Eigen::MatrixXd> llt(sigma);
        // The precision Σ⁻¹ is solved from the Cholesky factor. The models are built from the
        // labels before the sweep and stay fixed while stretches move.
        models.push_back({g.mean(), llt.solve(Eigen::MatrixXd::Identity(dims, dims)), g.logDet()});
    }
    bool changed = false;
    for (size_t i = 0; i < stretches.size(); ++i) {
        const Eigen::MatrixXd block =
            features.middleCols(stretches[i].begin, stretches[i].end - stretches[i].begin).cast<double>();
        int best = labels[i];
        double bestScore = -std::numeric_limits<double>::infinity();
        for (size_t c = 0; c < models.size(); ++c) {
            const Eigen::MatrixXd centred = block.colwise() - models[c].mean;
            const double mahalanobis = (centred.array() * (models[c].precision * centred).array()).sum();
            // Log-likelihood of the stretch's frames without the 2π term, which is the same for
            // every cluster: −0.5 · Σ(x − μ)ᵀΣ⁻¹(x − μ) − 0.5 · n · log det Σ.
            const double score = -0.5 * (mahalanobis + block.cols() * models[c].logDet);
            // Strict comparison: on equal scores the lower cluster number wins.
            if (score > bestScore) {
                bestScore = score;
                best = static_cast<int>(c);
            }
        }
        if (best != labels[i]) {
            labels[i] = best;
            changed = true;
        }
    }
    // Clusters emptied by the sweep are dropped and the rest renumbered.
    labels = compact(labels);
    return changed;
}

} // namespace

std::vector<int> SpeakerClustering::cluster(const Eigen::MatrixXf &features, const std::vector<Stretch> &stretches,
                                            const Config &config)
{
    const int n = static_cast<int>(stretches.size());
    if (n == 0)
        return {};
    const int dims = static_cast<int>(features.rows());

    std::vector<Gaussian> stretchStats;
    Eigen::MatrixXd means(dims, n);
    for (int i = 0; i < n; ++i) {
        stretchStats.push_back(statistics(features, stretches[i]));
        means.col(i) = stretchStats.back().mean();
    }
    // Each dimension on the same scale, so k-means is not led by the first cepstra alone.
    const Eigen::VectorXd centre = means.rowwise().mean();
    // Per-dimension standard deviation of the stretch means. The 1e-6 keeps a constant dimension
    // from dividing by zero.
    const Eigen::VectorXd spread =
        ((means.colwise() - centre).array().square().rowwise().mean().sqrt() + 1e-6).matrix();
    const Eigen::MatrixXd scaled = (means.colwise() - centre).array().colwise() / spread.array();

    // k is at most the number of stretches: 3 stretches with initialClusters 10 give k = 3.
    std::vector<int> labels = compact(kMeans(scaled, std::min(n, config.initialClusters)));
    for (int round = 0; round < config.rounds; ++round) {
        mergeWhileBicAgrees(labels, stretchStats, dims, config);
        // Stops early once reassignment moves no stretch.
        if (!reassign(labels, features, stretches, stretchStats, dims))
            break;
    }
    // Reassignment can leave small clusters or pairs that BIC would join, so one more merge runs
    // before returning.
    mergeWhileBicAgrees(labels, stretchStats, dims, config);
    return labels;
}
