/*
 * Builds thumbnails for one folder's images on one or more threads. InitInstance resets the walk
 * and runs Worker on the calling thread and on helpers. Each loop takes a job from NextJob under
 * the shared state's mutex A and builds it with Make from the cache or a decode without the lock.
 * It then hands the job to Store, which retakes the lock to fill the record and notify the sink.
 * The walk position, second-walk flag and claimed set are touched only under that mutex.
 */
#include "manager/model/CImageThread.h"

#include "image/CLfImage.h"
#include "image/LfCodecTable.h"
#include "manager/model/CFolderItem.h"
#include "manager/model/CQuorixState.h"
#include "manager/model/ThumbGrid.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace {

constexpr int kMaxWorkers = 4;

using LockA = std::unique_lock<std::recursive_timed_mutex>;

}  // namespace

CImageThread::CImageThread(CQuorixState& state, CFolderItem& folder, Settings settings, ThumbnailSink sink,
                           std::atomic<bool>* running)
    : m_state(state), m_folder(folder), m_settings(std::move(settings)), m_sink(std::move(sink)), m_pRunning(running)
{
}

CImageThread::~CImageThread() = default;

int CImageThread::DefaultWorkers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0, which the clamp raises to 1; a 16-core machine gets
    // kMaxWorkers.
    return std::clamp(int(cores), 1, kMaxWorkers);
}

RECT CImageThread::MakeCell(int k, int columns) { return thumbgrid::CellRect(k, columns); }

std::string CImageThread::GetExtension(const std::string& path)
{
    // Text after the last dot: "photo.tar.jpg" gives "jpg", and a name without a dot gives an
    // empty string.
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

int CImageThread::ThumbnailType(const std::string& extension)
{
    return int(lfimg::ImageTypeFromExtension(extension, lfimg::kTypeWBMP));
}

bool CImageThread::InitInstance()
{
    m_bStopRequested = false;
    m_bStopped = false;
    m_nDecoded = 0;
    m_nFromCache = 0;
    size_t images = 0;
    {
        LockA lock(m_state.m_mutexA);
        m_nNext = 0;
        m_bLookedBack = false;
        m_claimedSet.clear();
        images = m_folder.ImageCount();
    }
    if (m_pRunning)
        *m_pRunning = true;

    // No more helpers than images: a small folder is not worth starting threads for.
    const int wanted = m_settings.workers > 0 ? m_settings.workers : DefaultWorkers();
    // Images are clamped to 1..wanted: 2 images with 4 wanted give 2 workers (one helper). An
    // empty folder still runs the calling thread, which finds no job.
    const int workers = int(std::clamp<size_t>(images, 1, size_t(wanted)));
    std::vector<std::jthread> helpers;
    for (int i = 1; i < workers; ++i) {
        try {
            helpers.emplace_back([this] { Worker(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread still walks the whole folder
        }
    }
    Worker();
    helpers.clear();  // joins them

    // Complete only if no worker saw a stop; a complete folder makes NextJob hand out nothing on a
    // later run.
    const bool complete = !m_bStopped && !StopWanted();
    m_folder.m_bThumbsComplete = complete;
    m_folder.m_bThumbsNeeded = !complete;
    if (m_pRunning)
        *m_pRunning = false;
    return false;
}

void CImageThread::Worker()
{
    for (;;) {
        if (StopWanted()) {
            m_bStopped = true;
            return;
        }
        const std::optional<Job> job = NextJob();
        if (!job)
            return;
        // Building runs without the lock, so decodes overlap; Store takes the lock again.
        Store(*job, Make(*job));
    }
}

std::optional<CImageThread::Job> CImageThread::NextJob()
{
    // Claiming under the lock, with the set's insert failing for an image already taken, keeps two
    // workers from building the same thumbnail.
    LockA lock(m_state.m_mutexA);
    if (m_folder.m_bThumbsComplete)
        return std::nullopt;
    for (;;) {
        while (m_nNext < m_folder.ImageCount()) {
            const size_t k = m_nNext++;
            CImageItem* image = m_folder.Image(k);
            if (image->HasThumbnail() || !m_claimedSet.insert(image).second)
                continue;
            Job job;
            job.image = image;
            job.index = k;
            // Path and name are copied so Make can read them after the lock is released.
            job.path = image->m_strPath;
            job.name = image->m_strName;
            job.type = ThumbnailType(GetExtension(image->m_strPath));
            return job;
        }
        if (m_bLookedBack)
            return std::nullopt;
        // Images before the walk's position can still lack thumbnails when the folder
        // changed order meanwhile: one more walk from the start picks them up.
        m_bLookedBack = true;
        m_nNext = 0;
    }
}

CImageThread::Made CImageThread::MakeThumbnail(const std::string& path, const std::string& name, int type,
                                               const std::string& cacheFolder)
{
    Made result;
    std::optional<ThumbnailCache::Cached> cached = ThumbnailCache::Load(path, name, cacheFolder);
    if (cached && cached->remake) {
        // Made before pictures were turned upright: made again from the picture (and
        // written at close), with the notes the cache holds.
        result.keywords = std::move(cached->keywords);
        result.description = std::move(cached->description);
        // Dropping the entry makes the code below decode the picture, while the cache's notes stay
        // in result.
        cached.reset();
    }
    if (cached) {
        result.thumbnails = std::move(cached->thumbnails);
        result.width = cached->width;
        result.height = cached->height;
        result.fromCache = true;
        result.keywords = std::move(cached->keywords);
        result.description = std::move(cached->description);
        return result;
    }
    if (type == 0)
        return result;  // no thumbnail for a type the library is not asked to read

    // One decode only: a file that failed once fails again. Codecs that can may
    // decode at a reduced scale.
    CLfImage image;
    image.info.neededSide = thumbs::kDecodeSide;
    image.Load(path.c_str(), uint32_t(type));
    // Set even when the load fails, so Make counts the attempt and gives the picture the
    // placeholder.
    result.decoded = true;
    if (!image.IsValid())
        return result;
    // The full size is kept when the codec reports one, otherwise the decoded size.
    result.width = image.info.fullWidth > 0 ? image.info.fullWidth : image.GetWidth();
    result.height = image.info.fullHeight > 0 ? image.info.fullHeight : image.GetHeight();
    result.thumbnails = thumbs::MakeThumbnails(&image);
    return result;
}

CImageThread::Result CImageThread::Make(const Job& job)
{
    Result result = MakeThumbnail(job.path, job.name, job.type, m_settings.cacheFolder);
    if (result.fromCache)
        ++m_nFromCache;
    if (result.decoded)
        ++m_nDecoded;
    // PlaceholderThumbnails also overwrites width and height with the placeholder's size. Results
    // with no fitted thumbnail and no decode (type 0, or a cache entry without one) are dropped by
    // Store.
    if (result.decoded && !result.thumbnails.fitted)
        result.thumbnails = PlaceholderThumbnails(result.width, result.height);
    return result;
}

CImageThread::Made CImageThread::PlaceholderThumbnail(const std::string& placeholderPath)
{
    Made made;
    CLfImage placeholder;
    if (!placeholderPath.empty())
        placeholder.Load(placeholderPath.c_str(), lfimg::kTypeBMP);
    made.width = placeholder.IsValid() ? placeholder.GetWidth() : 0;
    made.height = placeholder.IsValid() ? placeholder.GetHeight() : 0;
    made.thumbnails = thumbs::MakeThumbnails(&placeholder);
    return made;
}

const thumbs::ThumbnailPair& CImageThread::PlaceholderThumbnails(int& width, int& height)
{
    // The first caller builds the placeholder; concurrent callers wait for it and all share the
    // same pair.
    std::call_once(m_placeholderOnce, [this] {
        Made made = PlaceholderThumbnail(m_settings.placeholderPath);
        m_nPlaceholderWidth = made.width;
        m_nPlaceholderHeight = made.height;
        m_placeholder = std::move(made.thumbnails);
    });
    width = m_nPlaceholderWidth;
    height = m_nPlaceholderHeight;
    return m_placeholder;
}

void CImageThread::StoreInRecord(CImageItem& image, const Made& made, int type)
{
    image.m_bThumbnailMade = true;
    image.m_nWidth = made.width;
    image.m_nHeight = made.height;
    // From the cache the record keeps the type it had; only a fresh build sets it.
    if (!made.fromCache)
        image.m_nImageType = type;
    image.m_bThumbFromCache = made.fromCache;
    image.SetThumbnails(made.thumbnails.fitted, made.thumbnails.framed);
}

void CImageThread::TakeCachedNotes(CImageItem& image, const std::string& description, const std::string& keywords)
{
    // Cached notes fill only a record with neither description nor keywords, so a record with
    // keywords "x" and no description keeps both as they are.
    if ((!description.empty() || !keywords.empty()) && image.m_strDescription.empty() && image.m_strKeywords.empty()) {
        image.m_strDescription = description;
        image.m_strKeywords = keywords;
    }
}

void CImageThread::Store(const Job& job, Result result)
{
    if (!result.thumbnails.fitted)
        return;
    LockA lock(m_state.m_mutexA);
    // Checked again under the lock, so nothing is stored once a stop is wanted.
    if (StopWanted()) {
        m_bStopped = true;
        return;
    }
    CImageItem* image = job.image;
    if (image->HasThumbnail())
        return;
    StoreInRecord(*image, result, job.type);

    size_t index = job.index;
    // The folder may have been reordered since the job was taken, so the position is found again
    // by pointer. It equals the image count when the image is no longer there.
    if (index >= m_folder.ImageCount() || m_folder.Image(index) != image) {
        const auto& images = m_folder.m_arrImages;
        const auto it = std::find_if(images.begin(), images.end(), [image](const auto& p) { return p.get() == image; });
        index = size_t(it - images.begin());
    }
    if (!m_sink)
        return;
    ThumbnailReady notice;
    notice.folder = &m_folder;
    notice.folderPath = m_folder.m_strPath;
    notice.index = index;
    notice.image = image;
    notice.fitted = std::move(result.thumbnails.fitted);
    notice.framed = std::move(result.thumbnails.framed);
    notice.width = result.width;
    notice.height = result.height;
    // Notes come from the cache, also with a thumbnail made again.
    if (result.fromCache || !result.keywords.empty() || !result.description.empty()) {
        notice.description = std::move(result.description);
        notice.keywords = std::move(result.keywords);
    }
    // The sink runs with mutex A still held.
    m_sink(std::move(notice));
}
